// The live record's rule: the newest frame of an acquisition replaces the live record, unless the
// store holds none, when it comes back as a new record.
#include "records/DataSource.h"

#include "records/SpectrumRecord.h"

bool DataSource::commitLiveAcquisition()
{
    const QUuid id = lastAcquisitionRecord().value(RecordKey::Id).toUuid();
    const bool appended = id.isNull() ? count() == 0 : indexOfId(id) < 0;
    if (appended)
        append(lastAcquisitionArrays(), lastAcquisitionRecord());
    else
        replaceFirstWithLastAcquisition();
    emit liveAcquisitionCommitted(id, appended);
    return appended;
}
