#pragma once

#include "imaging/slope/SlopeAcquisitionHost.h"
#include "imaging/slope/SlopeDeviceHost.h"
#include "imaging/slope/SlopeRecordsHost.h"
#include "imaging/slope/SlopeStageHost.h"
#include "imaging/slope/SlopeViewHost.h"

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
