#include "HyperspectralMapHost.h"

HyperspectralMapHost::~HyperspectralMapHost() = default;
