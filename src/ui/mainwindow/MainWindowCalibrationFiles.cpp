// The window's calibration-file commands: removing the calibration files the tools write, opening
// the calibration tools once the workbench can serve them, the calibration tabs, the Y-axis
// non-linearity switch, the dark spectrum kept in "darkspec.spc" and the standard-offset import.
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/PageScrollArea.h"
#include "app/RegularFileReading.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "ui/processing/CollectSettingWidget.h"
#include "app/ConfigManager.h"
#include "ui/acquisition/DarkCalibrateDialog.h"
#include "ui/mainwindow/DarkFileCheck.h"
#include "fileformats/DarkSpectrumText.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "app/FileDialogFolders.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/calibration/IntensityCalibrateDialog.h"
#include "ui/calibration/LightCalibrateDialog.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Prompter.h"
#include "app/ReplacementFile.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "ui/calibration/WavelengthCalibration.h"
#include "ui/mainwindow/wiring/WindowWavelengthCalibrationHost.h"
#include "ui/mainwindow/wiring/WindowRamanCalibrationHosts.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {
// Serves the window's commands around calibration data. The removal commands share one path: each
// builds a file path, tries to remove that file and hands the outcome to finishCalibrationRemoval,
// which tells the operator and drops the device panel's wavelength offsets. The dialog commands
// first check a condition, such as an idle collection or a listed device, then run a dialog over a
// host object made for that call. Two tab commands follow the checked state of their action. The
// dark spectrum is written from the last acquisition and read back into the transmission
// references through one shared path.
const QString DarkSpectrumFileName = QStringLiteral("darkspec.spc");

QString darkSpectrumPath()
{
    return QDir(AppPaths::applicationDir()).filePath(DarkSpectrumFileName);
}

// Only a regular file is removed: a folder or link of that name is none of the tools' files.
bool removeRegularFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile() follows a link to its target, so a link to a plain file would pass without the
    // separate isSymLink() test. A missing path fails isFile() and gives false as well.
    if (!info.isFile() || info.isSymLink())
        return false;
    return QFile::remove(path);
}

// The importer picks its reader from the name filter; the one that matches the first file stands
// for the filter the operator chose.
QString nameFilterOf(const QString &path)
{
    // suffix() is the part after the last dot and is lowered first, so "run.2.JDX" gives "jdx" and
    // the JCAMP filter. An ending not listed below, or none, falls through to CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "dx" || suffix == "jdx")
        return QStringLiteral("JCAMP - DX(*.dx *.jdx)");
    if (suffix == "txt")
        return QStringLiteral("TXT File(*.txt)");
    if (suffix == "mic")
        return QStringLiteral("MIC File(*.mic)");
    if (suffix == "spc")
        return QStringLiteral("SPC File(*.spc)");
    return QStringLiteral("CSV File(*.csv)");
}
} // namespace

// The offsets are forgotten only when a file really went, so a command that removed nothing leaves
// the panel as it was. With verbose false the same work is done without a message.
void MainWindow::finishCalibrationRemoval(bool removed, bool verbose, const QString &doneText,
                                          const QString &missingText)
{
    if (removed) {
        if (verbose)
            Prompter::instance()->information(this, tr("成功"), doneText, QMessageBox::Ok);
        if (ui.devicePanel)
            ui.devicePanel->forgetWavelengthOffsets();
    } else if (verbose) {
        Prompter::instance()->information(this, tr("失败"), missingText, QMessageBox::Ok);
    }
}

void MainWindow::removeStd(bool verbose)
{
    // This is the table that calibration() passes to its run as the output path. It lies in the
    // application folder under a fixed name, so one removal counts for whichever spectrometer is
    // selected.
    const bool removed = removeRegularFile(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
    finishCalibrationRemoval(removed, verbose, tr("移除拉曼校准文件成功"), tr("此设备未做拉曼校准，不需要移除"));
}

void MainWindow::removeStd()
{
    removeStd(true);
}

void MainWindow::removeYStd(bool verbose)
{
    const QString device = ui.devicePanel ? ui.devicePanel->selectedDeviceKey() : QString();
    // Unlike the Raman X table, this path is made from the selected device's key, so the selection
    // decides which file goes.
    const bool removed = removeRegularFile(ramanCalibrationFilePath(device));
    finishCalibrationRemoval(removed, verbose, tr("移除Y轴校准文件成功"), tr("此设备未做拉曼校准，不需要移除"));
}

void MainWindow::removeYStd()
{
    removeYStd(true);
}

void MainWindow::removeDarkStd()
{
    const QString path = ConfigManager::getInstance()->getDeviceDir(QString()) + "/newdark.txt";
    finishCalibrationRemoval(removeRegularFile(path), true, tr("移除暗光谱校准文件成功"),
                             tr("此设备未做暗光谱校准，不需要移除"));
}

void MainWindow::collectDarkCalibrate()
{
    // The state is tested before the host and dialog exist, so a running measurement is left
    // untouched and the operator has to stop it first.
    if (workbench->collectState() != COLLECT_IDLE) {
        Prompter::instance()->information(this, tr("错误"), tr("请先停止测量"), QMessageBox::Ok);
        return;
    }
    // The host is declared before the dialog built on it, so it is destroyed after the dialog.
    // Keep this order.
    WindowDarkCalibrationHost host(*workbench, *ui.devicePanel);
    DarkCalibrateDialog dialog(ui.devicePanel->session().spectrometers(), host);
    Prompter::instance()->execDialog(&dialog);
}

void MainWindow::collectIntensityCalbrate()
{
    Prompter *prompter = Prompter::instance();
    if (!ui.devicePanel || ui.devicePanel->listedDeviceCount() == 0) {
        prompter->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    // Both refusals, no listed device and the simulated one, come before the processing is
    // switched off, so a refused command leaves the operator's collect settings unchanged.
    const QString device = ui.devicePanel->selectedDeviceKey();
    if (device == "Simulated Spectrometer") {
        prompter->information(this, tr("错误"), tr("模拟光谱仪不支持此功能"), QMessageBox::Ok);
        return;
    }
    // The calibration measures unprocessed spectra.
    if (ui.collectSettingWidget)
        ui.collectSettingWidget->switchOffForRawMeasurement();
    WindowIntensityCalibrationHost host(ui.devicePanel, *links);
    IntensityCalibrateDialog dialog(host);
    prompter->execDialog(&dialog);
}

void MainWindow::collectLightCalibrate()
{
    // The stored dark-subtraction switch must already be on; the command asks the operator to turn
    // it on and does not change it itself.
    if (!ConfigManager::getInstance()->getSwitchAutobasing()) {
        Prompter::instance()->information(this, tr("错误"), tr("请先开启去暗噪后，在进行光谱校准"), QMessageBox::Ok);
        return;
    }
    WindowLightCalibrationHost host(*workbench, ui.devicePanel, *links, *this);
    LightCalibrateDialog dialog(host);
    Prompter::instance()->execDialog(&dialog);
}

void MainWindow::IntensityCalibrationFunc()
{
    if (!ui.plotTabWidget)
        return;
    if (action(WindowAction::intensityCalibrationAct) && action(WindowAction::intensityCalibrationAct)->isChecked()) {
        NonlinearCalibrationDataManager *page = nonlinearityPage();
        ui.plotTabWidget->addTab(page, tr("非线性校准"));
        ui.plotTabWidget->setCurrentWidget(page);
    } else {
        // removeTab() takes the page out of the tabs without deleting it, so the page can be added
        // again later. indexOf() gives -1 when the page is not a tab, which makes switching off
        // twice harmless.
        const int index = ui.plotTabWidget->indexOf(ui.nonlinearPage);
        if (index >= 0)
            ui.plotTabWidget->removeTab(index);
    }
}

void MainWindow::wavelengthCalibrationFunc()
{
    if (!ui.rightTabWidget)
        return;
    if (!ui.wavelengthPage) {
        // The host is built first and kept in a member because the page stays alive after this
        // call; a local host would be gone on return. The null test above makes both once, and
        // later calls reuse them.
        hosts.wavelengthCalibrationHost = std::make_unique<WindowWavelengthCalibrationHost>(*workbench, *links);
        ui.wavelengthPage = new WavelengthCalibration(ui.devicePanel->session().spectrometers(), *hosts.wavelengthCalibrationHost);
        // A side page taller or wider than its side scrolls inside it, as the window's own side pages
        // do, instead of taking its width from the plot.
        scrollPageContents(ui.wavelengthPage);
    }
    if (action(WindowAction::wavelengthCalibrationAct) && action(WindowAction::wavelengthCalibrationAct)->isChecked()) {
        ui.rightTabWidget->addTab(ui.wavelengthPage, tr("校准"));
        ui.rightTabWidget->setCurrentWidget(ui.wavelengthPage);
    } else {
        const int index = ui.rightTabWidget->indexOf(ui.wavelengthPage);
        if (index >= 0)
            ui.rightTabWidget->removeTab(index);
    }
}

void MainWindow::usingNonLinear()
{
    ConfigManager *store = ConfigManager::getInstance();
    // Each call flips the stored value, and zero or any negative value counts as off: -1 becomes
    // 1, the next call makes it 0. The action's check mark is then set from the result, so the
    // store leads and the mark follows.
    const bool on = store->getUsingYAxisNonlinear() <= 0;
    store->setUsingYAxisNonlinear(on ? 1 : 0);
    if (action(WindowAction::usingNonLinearAct))
        action(WindowAction::usingNonLinearAct)->setChecked(on);
}

void MainWindow::saveDarkToDisk()
{
    Prompter *prompter = Prompter::instance();
    const QVector<double> wavelengths = ui.dataSource ? ui.dataSource->lastAcquisitionArrays().wavelengths : QVector<double>();
    const QVector<double> intensities = ui.dataSource ? ui.dataSource->lastAcquisitionArrays().rawSpectra : QVector<double>();
    // Two empty arrays have equal sizes, so emptiness needs its own test. Unequal lengths, say
    // 2048 wavelengths and 2047 intensities, are refused because the two are rendered together.
    if (wavelengths.isEmpty() || wavelengths.size() != intensities.size()) {
        prompter->information(this, tr("错误"), tr("请先采集暗背景"), QMessageBox::Ok);
        return;
    }
    const QByteArray text = DarkSpectrumText::render(wavelengths, intensities);
    std::string error;
    if (!ReplacementFile::writeWhole(QFile::encodeName(darkSpectrumPath()).toStdString(), text.constData(),
                                     std::size_t(text.size()), &error)) {
        // The path and the cause go to the log, while the operator gets a short failure message.
        qWarning() << "dark spectrum not written:" << darkSpectrumPath() << QString::fromStdString(error);
        prompter->information(this, tr("错误"), tr("暗背景保存失败"), QMessageBox::Ok);
        return;
    }
    prompter->information(this, tr("成功"), tr("暗背景保存成功"), QMessageBox::Ok);
}

void MainWindow::loadDarkFromDisk()
{
    const QString path = darkSpectrumPath();
    // Having no saved dark is a normal case, so it ends here without a message or a log entry.
    if (!ui.devicePanel || !QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return;
    const QVector<double> intensities = DarkSpectrumText::parseIntensities(file.readAll());
    if (intensities.isEmpty())
        qWarning() << "dark spectrum file holds no finite spectrum, no dark loaded:" << path;
    // Both dark references of the transmission mode get the same spectrum. The assignments also
    // run after the warning above, so a file without a usable spectrum leaves both empty rather
    // than keeping earlier values.
    ui.devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark = intensities;
    ui.devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark = intensities;
}

void MainWindow::standardOffsetFunc()
{
    using FileDialogFolders::Kind;
    // This call returns the paths but not the filter chosen in the dialog, which is why
    // nameFilterOf derives one below.
    const QStringList files = Prompter::instance()->getOpenFileNames(
        this, QString(), FileDialogFolders::startFolder(Kind::SpectraImport),
        QStringLiteral("CSV File(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT File(*.txt);; MIC File(*.mic);; SPC File(*.spc)"));
    if (files.isEmpty())
        return;
    FileDialogFolders::rememberFile(Kind::SpectraImport, files.first());
    // The first file decides the filter for the whole selection: with "a.spc" and "b.csv" picked
    // in that order, both are passed under the SPC filter.
    ui.fileReader->importSpectrumFiles(nameFilterOf(files.first()), files, 1);
}

namespace {
// The time-sequence dialogs are made with the window and shown non-modally.
void showSequenceDialog(QDialog *dialog)
{
    // A dialog that was not made turns the command into a no-op.
    if (!dialog)
        return;
    // Modality has to be set before show() to take effect. show() returns at once, so the window
    // stays usable beside the dialog.
    dialog->setModal(false);
    dialog->show();
}
} // namespace

void MainWindow::sequenceIntensityOpen()
{
    showSequenceDialog(ui.sequenceIntensityDialog);
}

void MainWindow::sequenceXOffsetOpen()
{
    showSequenceDialog(ui.sequenceXOffsetDialog);
}
