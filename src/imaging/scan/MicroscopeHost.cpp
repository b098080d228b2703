/*
 * Hands out one shared inert host, built on the first call.
 */
#include "imaging/scan/MicroscopeHost.h"

MicroscopeHost::~MicroscopeHost() = default;

MicroscopeHost *MicroscopeHost::none()
{
    static MicroscopeHost absent;
    return &absent;
}
