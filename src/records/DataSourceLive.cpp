// The live record's rule: the newest frame of an acquisition replaces the record of its own id,
// wherever it lies, unless the store holds none, when it comes back as a new record.
#include "records/DataSource.h"

#include "records/SpectrumRecord.h"

bool DataSource::commitLiveAcquisition()
{
    const QUuid id = lastAcquisitionRecord().value(RecordKey::Id).toUuid();
    const bool appended = indexOfLive() < 0;
    if (appended)
        append(lastAcquisitionArrays(), lastAcquisitionRecord());
    else
        replaceFirstWithLastAcquisition();
    emit liveAcquisitionCommitted(id, appended);
    return appended;
}
