/*
 * Defines the map host interface's virtual destructor out of line.
 */
#include "ui/imaging/HyperspectralMapHost.h"

HyperspectralMapHost::~HyperspectralMapHost() = default;
