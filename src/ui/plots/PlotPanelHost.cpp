#include "PlotPanelHost.h"

PlotPanelHost::~PlotPanelHost() = default;
