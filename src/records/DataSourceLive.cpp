// The live record's rule: the newest frame of an acquisition replaces the live record, unless the
// store holds none, when it comes back as a new record.
#include "records/DataSource.h"

#include "records/SpectrumRecord.h"

#include "app/ConfigManager.h"

bool DataSource::commitLiveAcquisition()
{
    const QUuid id = lastRecord.value(RecordKey::Id).toUuid();
    const bool appended = id.isNull() ? count() == 0 : indexOfId(id) < 0;
    if (appended)
        append(lastArrays, lastRecord);
    else
        replaceFirstWithLastAcquisition();
    emit liveAcquisitionCommitted(id, appended);
    return appended;
}

int DataSource::xAxisTypeInForce() const
{
    ConfigManager *settings = ConfigManager::getInstance();
    if (axisTypeSource != settings) {
        axisTypeSource = settings;
        axisTypeCache = settings->getXAxisType();
        DataSource *self = const_cast<DataSource *>(this);
        connect(settings, &ConfigManager::xAxisTypeChanged, self, [self](int type) { self->axisTypeCache = type; });
    }
    return axisTypeCache;
}
