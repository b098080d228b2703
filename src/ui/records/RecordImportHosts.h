#pragma once

#include "ui/records/RecordProcessingHost.h"
#include "ui/records/RecordStoreHost.h"

// What the spectrum import adds records through: the record store with its page, and the
// processing settings that decide whether imported spectra are processed. Without records nothing
// is imported; the processing starts as its absent host (the default settings).
struct RecordImportHosts
{
    RecordStoreHost *records = nullptr;
    const RecordProcessingHost *processing = RecordProcessingHost::none();

    // Every neighbour answered by one object.
    template <typename All>
    static RecordImportHosts of(All &all)
    {
        RecordImportHosts hosts;
        hosts.records = &all;
        hosts.processing = &all;
        return hosts;
    }
};
