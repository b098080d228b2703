/*
 * Gives the five stage panel interfaces their virtual destructors, which the headers only declare.
 */
#include "ui/imaging/MicroscopeHosts.h"

MicroscopeRemoteHost::~MicroscopeRemoteHost() = default;
MicroscopeAcquisitionHost::~MicroscopeAcquisitionHost() = default;
MicroscopeViewHost::~MicroscopeViewHost() = default;
MicroscopeSlopeHost::~MicroscopeSlopeHost() = default;
MicroscopeCameraHost::~MicroscopeCameraHost() = default;
