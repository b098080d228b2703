#pragma once

#include "ui/imaging/MicroscopeAcquisitionHost.h"
#include "ui/imaging/MicroscopeCameraHost.h"
#include "ui/imaging/MicroscopeRemoteHost.h"
#include "ui/imaging/MicroscopeSlopeHost.h"
#include "ui/imaging/MicroscopeViewHost.h"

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
