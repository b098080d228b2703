#pragma once

#include "MicroscopeAcquisitionHost.h"
#include "MicroscopeCameraHost.h"
#include "MicroscopeRemoteHost.h"
#include "MicroscopeSlopeHost.h"
#include "MicroscopeViewHost.h"

// The neighbours the stage panel reaches, one interface each; none is owned, all must outlive
// the panel. A default-made interface stands for a neighbour that is not there.
struct MicroscopeHosts
{
    MicroscopeRemoteHost &remote;
    MicroscopeAcquisitionHost &acquisition;
    MicroscopeViewHost &view;
    MicroscopeSlopeHost &slope;
    MicroscopeCameraHost &camera;
};
