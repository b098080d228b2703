#pragma once

#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

// What the library browser needs of the records it copies library spectra into. The window
// implements it; tests give their own. The default has no record store.
class LibraryRecordsHost
{
public:
    virtual ~LibraryRecordsHost() = default;

    // Appends the record to the record store and its item, ticked, to the record tree; false
    // when there is no record store.
    virtual bool addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record)
    {
        Q_UNUSED(arrays)
        Q_UNUSED(record)
        return false;
    }
};
