#pragma once

#include "SlopeAcquisitionHost.h"
#include "SlopeDeviceHost.h"
#include "SlopeRecordsHost.h"
#include "SlopeStageHost.h"
#include "SlopeViewHost.h"

// The neighbours the slope measurement reaches, one interface each: the device panel's settings
// and references, the window's acquisitions and display, the record store, and the stages. None
// is owned; all must outlive the measurement.
struct SlopeHosts
{
    SlopeDeviceHost &device;
    SlopeAcquisitionHost &acquisition;
    SlopeViewHost &view;
    SlopeRecordsHost &records;
    SlopeStageHost &stage;
};
