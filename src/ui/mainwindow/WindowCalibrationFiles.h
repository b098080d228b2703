#pragma once

#include "ui/mainwindow/WindowCommandHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AcquisitionCommands;
class CollectSettingWidget;
class DataSource;
class DevicePanel;
class FileReaderManager;
class QDialog;
class QTabWidget;
class WavelengthCalibration;
class WindowRecordLinks;
class WindowWavelengthCalibrationHost;
class WorkbenchState;

// The window's pages the calibration-file commands work on, all made before the commands and
// outliving them.
struct CalibrationFilePages
{
    // The selected device, its wavelength offsets and its references.
    DevicePanel &devicePanel;
    // The processing page, switched off for the raw measurement of a calibration.
    CollectSettingWidget &processingPage;
    // The plot tabs, where the non-linearity page comes and goes.
    QTabWidget &plotTabs;
    // The right side tabs, where the wavelength calibration page comes and goes.
    QTabWidget &sideTabs;
    // The last acquisition, kept as the dark spectrum on disk.
    DataSource &records;
    // The import of the standard offsets.
    FileReaderManager &importer;
    // The two time-sequence dialogs.
    QDialog &sequenceIntensityDialog;
    QDialog &sequenceXOffsetDialog;
};

// The window's calibration-file commands: removing the calibration files the tools write, opening
// the calibration tools once the workbench can serve them, the calibration tabs, the Y-axis
// non-linearity switch, the dark spectrum kept in "darkspec.spc", the standard-offset import and
// the time-sequence dialogs.
class WindowCalibrationFiles : public QObject
{
    Q_OBJECT
public:
    // Everything handed must outlive the commands (the window owns them all).
    WindowCalibrationFiles(QWidget &window, const CalibrationFilePages &pages, const WindowActionRows &actions,
                           WorkbenchState &workbench, WindowRecordLinks &links, AcquisitionCommands &acquisition,
                           WindowCommandHost &host);
    ~WindowCalibrationFiles() override;

    // The dark spectrum stored on disk into the device panel.
    void loadDarkFromDisk();
    // The wavelength calibration page once made (null before its first command).
    WavelengthCalibration *wavelengthCalibrationPage() const;
    // The wavelength calibration page never shown has no parent to delete it: it goes here, while
    // the window is still whole.
    void deleteLoosePages();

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
    const CalibrationFilePages pages;
    const WindowActionRows &actions;
    WorkbenchState &workbench;
    WindowRecordLinks &links;
    AcquisitionCommands &acquisition;
    WindowCommandHost &host;
    // The non-linearity page these commands put in the plot tabs.
    QPointer<QWidget> nonlinearPage;
    // The wavelength calibration page, made on its first command, and what it uses of the window.
    std::unique_ptr<WindowWavelengthCalibrationHost> wavelengthHost;
    QPointer<WavelengthCalibration> wavelengthPage;
};
