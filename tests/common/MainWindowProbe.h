#pragma once

#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/WindowCalibrationFiles.h"
#include "ui/mainwindow/WindowCommandTable.h"
#include "ui/mainwindow/WindowInstrumentCommands.h"
#include "ui/mainwindow/WindowParts.h"
#include "ui/mainwindow/WindowPlotOptions.h"
#include "WindowPanelsProbe.h"

#include <functional>
#include <memory>

class LoginDialog;
class NonlinearCalibrationDataManager;
class QTreeWidgetItem;
class QWidget;
class WavelengthCalibration;

// What a test reads and sets inside the window that the program reaches only through the window's
// own commands: its pages and panels, the pages it makes on first use, its timers and clocks, and
// the shared objects it hands its panels.
struct MainWindowProbe
{
    explicit MainWindowProbe(MainWindow *window) : w(*window) {}
    explicit MainWindowProbe(MainWindow &window) : w(window) {}

    WindowPanelsProbe panels() const { return WindowPanelsProbe(w.ui); }
    // The shared state, the status line, and the hosts the record page, the plots and the device
    // panel's measurement are handed.
    WorkbenchState &workbenchState() const { return *w.workbench; }
    WindowStatusLine &statusLine() const { return w.status; }
    WindowRecordLinks &recordLinks() const { return *w.links; }
    WindowPageLinks &pageLinks() const { return *w.pageLinks; }
    // The groups of commands the window's actions drive besides the window itself, and the
    // receiver of a table row's group.
    WindowPlotOptions &plotOptions() const { return *w.commands.plotOptions; }
    WindowCalibrationFiles &calibrationFiles() const { return *w.commands.calibrationFiles; }
    WindowInstrumentCommands &instrumentCommands() const { return *w.commands.instrumentCommands; }
    QObject *commandReceiver(WindowCommandGroup group) const { return w.commands.receiverOf(group, &w); }
    // The pages made on first use: nullptr until then.
    NonlinearCalibrationDataManager *nonlinearCalibrationDataManager() const { return panels().nonlinearPage; }
    WavelengthCalibration *wavelengthCalibrationTool() const { return calibrationFiles().wavelengthCalibrationPage(); }
    LoginDialog *loginDialog() const { return panels().networkLogin; }
    QWidget *triggerBoardManager() const { return instrumentCommands().triggerBoardPage(); }
    // What the window made and hands to its panels by reference.
    LibraryNetworkViews &libraryNetworkViews() const { return *w.libraryViews; }
    RemoteManager &remoteManager() const { return *w.remoteLink; }
    MovingPlatform &movingPlatform() const { return *w.sampleStage; }
    ToupCameraThread &cameraThread() const { return *w.microscopeCamera; }
    // The record item of the current multi-spectrum group (none until the first).
    QTreeWidgetItem *multiSpectrumGroup() const { return w.run.multiSpectrumGroupItem; }
    // One acquisition of the multi-spectrum run (a device that gives several spectra per read).
    void multiSpectrumCollect() const { w.multiSpectrumCollect(); }
    // The monotonic clock in milliseconds the laser-use time is counted on.
    std::function<qint64()> acquisitionClock() const { return w.run.acquisitionClockMs; }
    void setAcquisitionClock(std::function<qint64()> clock) const { w.run.acquisitionClockMs = std::move(clock); }
    // The window's timers (0 when not running) and its shutdown mark.
    int startupTimerId() const { return w.run.startupTimer; }
    int exitTimerId() const { return w.run.exitTimer; }
    int fillPeakTimerId() const { return w.run.fillPeakTimer; }
    bool shutdownStarted() const { return w.run.shuttingDown; }

private:
    MainWindow &w;
};

// The window's pages and panels, for a test: panelsOf(w).devicePanel.
inline WindowPanelsProbe panelsOf(MainWindow *window) { return MainWindowProbe(window).panels(); }
template<class Pointer>
WindowPanelsProbe panelsOf(const Pointer &window) { return MainWindowProbe(&*window).panels(); }
