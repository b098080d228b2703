#pragma once

#include "ui/mainwindow/WindowCommandHost.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class DataSource;
class DataSourcePanel;
class FilterDialog;
class VisualizePanel;
class WindowVisualize3DHost;

// The window's plot display commands: the switches of the legend, the peak marks, the rainbow
// fill, the normalisation and the reversed x axis, the curve colours, the filter dialog and the
// 3-D windows. Each switch inverts its stored setting, sets its action's mark and applies the
// change to the plots.
class WindowPlotOptions : public QObject
{
    Q_OBJECT
public:
    // Everything handed must outlive the commands (the window owns them all): rawPlot carries the
    // switchable legend and axis direction, recordPage redraws the checked records, windows3D are
    // the open 3-D windows the window closes before its devices go.
    WindowPlotOptions(VisualizePanel &rawPlot, DataSourcePanel &recordPage, FilterDialog &filter, DataSource &store,
                      QList<QPointer<QWidget>> &windows3D, const WindowActionRows &actions, WindowCommandHost &host);
    ~WindowPlotOptions() override;

public Q_SLOTS:
    void openShowGraphicItem();
    void openShowPeakX();
    void openShowPeakY();
    void openShowPeakLine();
    void openShowFillPeak();
    void openDisplayNormalization();
    void XAisReversed();
    // The curve-colour dialog, then the fit scale mode so the plots redraw in the new colours.
    void setGraphicItemColorFunc();
    // The filter dialog with its Kalman noise fields reread, modal but not blocking.
    void openFilterDialog();
    // "三维谱图": another 3-D waterfall window on every trigger, parentless and deleted when closed.
    void on3DVisualizeTriggered();

private:
    QAction *action(WindowAction id) const { return actions[std::size_t(id)]; }

    VisualizePanel &rawPlot;
    DataSourcePanel &recordPage;
    FilterDialog &filter;
    DataSource &store;
    QList<QPointer<QWidget>> &windows3D;
    const WindowActionRows &actions;
    WindowCommandHost &host;
    // What the 3-D windows reach of the window, made with the first of them; the window closes
    // those still open before these commands go.
    std::unique_ptr<WindowVisualize3DHost> visualize3DHost;
};
