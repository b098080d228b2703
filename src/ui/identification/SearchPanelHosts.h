#pragma once

#include "identification/search/LibraryRecordSource.h"
#include "ui/identification/SearchDeviceHost.h"
#include "ui/identification/SearchProcessingHost.h"
#include "ui/identification/SearchRecordsHost.h"
#include "ui/identification/SearchRemoteHost.h"
#include "ui/identification/SearchWindowHost.h"

// The neighbours the search panel reaches, one interface each: the library (as a record
// source), the record page's spectra, the processing and device settings a service search sends,
// the window, and the remote-control endpoint. None is owned; all outlive the panel. A
// default-made interface stands for a neighbour that is not there.
struct SearchPanelHosts
{
    const LibraryRecordSource &library;
    SearchRecordsHost &records;
    SearchProcessingHost &processing;
    SearchDeviceHost &device;
    SearchWindowHost &window;
    SearchRemoteHost &remote;
};
