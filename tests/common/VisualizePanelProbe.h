#pragma once

#include "ui/plots/VisualizePanel.h"

#include "ui/plots/QcpInclude.h"

// The plot panel's marker, tracer and drag state, which only the panel itself changes.
struct VisualizePanelProbe
{
    static QCPItemStraightLine *markerLine(const VisualizePanel &p) { return p.markerLine; }
    static QCPLayer *tracerLayer(const VisualizePanel &p) { return p.tracerLayer; }
    static QCPItemText *tracerLabel(const VisualizePanel &p) { return p.tracerLabel; }
    static bool dragging(const VisualizePanel &p) { return p.dragging; }
    static double dragStartY(const VisualizePanel &p) { return p.dragStartY; }
    static const QVector<double> &dragKeys(const VisualizePanel &p) { return p.dragKeys; }
};
