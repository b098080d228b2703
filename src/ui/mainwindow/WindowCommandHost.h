#pragma once

#include "ui/mainwindow/WindowCommandIds.h"

#include <array>
#include <cstddef>

class QAction;
class NonlinearCalibrationDataManager;
class QWidget;
class VisualizePanel;

// The window's actions, row for row of WindowCommandTable (WindowCommandIds.h).
using WindowActionRows = std::array<QAction *, std::size_t(WindowAction::Count)>;

// What the window's command groups ask of the window itself, beyond its pages and actions.
class WindowCommandHost
{
public:
    virtual ~WindowCommandHost() = default;
    // The fit scale mode: the plots redrawn to the shown data.
    virtual void fitDisplayMode() = 0;
    // The spectrum plot of the current display mode.
    virtual VisualizePanel *visualizePanel() const = 0;
    // The non-linearity calibration page, made on first use.
    virtual NonlinearCalibrationDataManager *nonlinearityPage() = 0;
};
