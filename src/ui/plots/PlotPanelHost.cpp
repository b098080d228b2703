/*
 * Defines the plot panel host interface's destructor outside its header.
 */
#include "ui/plots/PlotPanelHost.h"

PlotPanelHost::~PlotPanelHost() = default;
