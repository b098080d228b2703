#pragma once

#include "ui/mainwindow/WindowCommandHost.h"

#include <QObject>
#include <QString>

class AcquisitionCommands;
class WindowRecordLinks;
class WorkbenchState;
struct WindowHosts;
class WindowPanels;

// The window's calibration-file commands: removing the calibration files the tools write, opening
// the calibration tools once the workbench can serve them, the calibration tabs, the Y-axis
// non-linearity switch, the dark spectrum kept in "darkspec.spc", the standard-offset import and
// the time-sequence dialogs.
class WindowCalibrationFiles : public QObject
{
    Q_OBJECT
public:
    // Everything handed must outlive the commands (the window owns them all).
    WindowCalibrationFiles(QWidget &window, WindowPanels &pages, WindowHosts &hosts, const WindowActionRows &actions,
                           WorkbenchState &workbench, WindowRecordLinks &links, AcquisitionCommands &acquisition,
                           WindowCommandHost &host);

    // The dark spectrum stored on disk into the device panel.
    void loadDarkFromDisk();

public Q_SLOTS:
    // Removal of the Raman, Y-axis and dark calibration files (the boxes only when verbose).
    void removeStd();
    void removeStd(bool verbose);
    void removeYStd();
    void removeYStd(bool verbose);
    void removeDarkStd();
    // The calibration tools, each refused while the workbench cannot serve it.
    void collectDarkCalibrate();
    void collectIntensityCalbrate();
    void collectLightCalibrate();
    // The calibration tabs follow their actions' marks.
    void IntensityCalibrationFunc();
    void wavelengthCalibrationFunc();
    void usingNonLinear();
    void saveDarkToDisk();
    void standardOffsetFunc();
    // The time-sequence dialogs, made with the window and shown non-modally.
    void sequenceIntensityOpen();
    void sequenceXOffsetOpen();

private:
    QAction *action(WindowAction id) const { return actions[std::size_t(id)]; }
    // The end of a removal: the boxes when verbose, the offsets after a deletion.
    void finishCalibrationRemoval(bool removed, bool verbose, const QString &doneText, const QString &missingText);

    QWidget &window;
    WindowPanels &pages;
    WindowHosts &hosts;
    const WindowActionRows &actions;
    WorkbenchState &workbench;
    WindowRecordLinks &links;
    AcquisitionCommands &acquisition;
    WindowCommandHost &host;
};
