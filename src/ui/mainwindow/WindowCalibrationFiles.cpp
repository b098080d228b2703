// The window's calibration-file commands: removing the calibration files the tools write, opening
// the calibration tools once the workbench can serve them, the calibration tabs, the Y-axis
// non-linearity switch, the dark spectrum kept in "darkspec.spc" and the standard-offset import.
#include "ui/mainwindow/WindowCalibrationFiles.h"

#include "ui/mainwindow/WindowRecordLinks.h"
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
#include "ui/widgets/DarkSaveQuestion.h"
#include "measurement/DeviceSession.h"
#include "measurement/MeasurementStack.h"
#include "measurement/SessionLights.h"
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
#include <QCoreApplication>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {
// The window's texts keep their translation context, whichever group of commands shows them.
QString calibrationText(const char *source) { return QCoreApplication::translate("MainWindow", source); }

// Saving and loading share this one name, so a change here leaves a dark already stored under the
// old name unread.
const QString DarkSpectrumFileName = QStringLiteral("darkspec.spc");

// The file lies in the application's own folder, whatever the current directory is, so the path
// does not depend on how the program was started.
QString darkSpectrumPath()
{
    return QDir(AppPaths::applicationDir()).filePath(DarkSpectrumFileName);
}

// Only a regular file is removed: a folder or link of that name is none of the tools' files.
bool removeRegularFile(const QString &path)
{
    // isFile() follows a link to its target, so a link to a regular file would pass that test;
    // isSymLink() is what refuses it.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return false;
    return QFile::remove(path);
}

// The importer picks its reader from the name filter; the one that matches the first file stands
// for the filter the operator chose.
QString nameFilterOf(const QString &path)
{
    // suffix() takes what follows the last dot and the lower-casing makes the match ignore case:
    // "offset.v2.DX" gives "dx" and the JCAMP filter.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "dx" || suffix == "jdx")
        return QStringLiteral("JCAMP - DX(*.dx *.jdx)");
    if (suffix == "txt")
        return QStringLiteral("TXT File(*.txt)");
    if (suffix == "mic")
        return QStringLiteral("MIC File(*.mic)");
    if (suffix == "spc")
        return QStringLiteral("SPC File(*.spc)");
    // Any other suffix, or none at all, is taken as CSV. These strings repeat the filters offered
    // in standardOffsetFunc(), so a new format needs an entry in both places.
    return QStringLiteral("CSV File(*.csv)");
}
} // namespace

// The pages struct is copied, but it holds references, so the copy keeps no page alive. The action
// rows are held by reference and read at each command.
WindowCalibrationFiles::WindowCalibrationFiles(QWidget &window, const CalibrationFilePages &pages,
                                               const WindowActionRows &actions, WorkbenchState &workbench,
                                               WindowRecordLinks &links, AcquisitionCommands &acquisition,
                                               WindowCommandHost &host)
    : window(window), pages(pages), actions(actions), workbench(workbench), links(links), acquisition(acquisition),
      host(host)
{
}

// Defined here rather than in the header because the unique_ptr needs the full type of
// WindowWavelengthCalibrationHost to delete it, and the header only declares that class.
WindowCalibrationFiles::~WindowCalibrationFiles() = default;

// The QPointer also turns null when the page is destroyed with its tabs, so callers must test the
// result at each use.
WavelengthCalibration *WindowCalibrationFiles::wavelengthCalibrationPage() const
{
    return wavelengthPage.data();
}

// The QPointer member does not own the page, so a page without a parent would outlive this object
// while the host it was built on is released with it. Calling this twice does no harm, as the
// pointer is null after the deletion.
void WindowCalibrationFiles::deleteLoosePages()
{
    // Once shown, its tab owns it.
    if (wavelengthPage && !wavelengthPage->parent())
        delete wavelengthPage.data();
}

// A quiet removal that found no file does nothing at all; a quiet one that deleted a file still
// reaches the offsets below.
void WindowCalibrationFiles::finishCalibrationRemoval(bool removed, bool verbose, const QString &doneText,
                                          const QString &missingText)
{
    if (removed) {
        if (verbose)
            Prompter::instance()->information(&window, calibrationText("成功"), doneText, QMessageBox::Ok);
        // The panel's offsets would otherwise go on standing for a file that is gone, so they are
        // dropped whether or not a box was shown.
        pages.devicePanel.forgetWavelengthOffsets();
    } else if (verbose) {
        Prompter::instance()->information(&window, calibrationText("失败"), missingText, QMessageBox::Ok);
    }
}

// This file has one fixed name in the application folder, so the selected device plays no part,
// unlike in removeYStd().
void WindowCalibrationFiles::removeStd(bool verbose)
{
    const bool removed = removeRegularFile(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
    finishCalibrationRemoval(removed, verbose, calibrationText("移除拉曼校准文件成功"), calibrationText("此设备未做拉曼校准，不需要移除"));
}

// The action table names the slot "removeStd()" by its signature, so this form without arguments
// must exist; a removal asked for from the menu reports its outcome.
void WindowCalibrationFiles::removeStd()
{
    removeStd(true);
}

void WindowCalibrationFiles::removeYStd(bool verbose)
{
    // The path is derived from the device selected at this moment, so the selection decides which
    // file is deleted.
    const QString device = pages.devicePanel.selectedDeviceKey();
    const bool removed = removeRegularFile(ramanCalibrationFilePath(device));
    finishCalibrationRemoval(removed, verbose, calibrationText("移除Y轴校准文件成功"), calibrationText("此设备未做拉曼校准，不需要移除"));
}

void WindowCalibrationFiles::removeYStd()
{
    removeYStd(true);
}

void WindowCalibrationFiles::removeDarkStd()
{
    // There is no quiet form here: the outcome is shown in a box each time.
    const QString path = ConfigManager::getInstance()->getDeviceDir(QString()) + "/newdark.txt";
    finishCalibrationRemoval(removeRegularFile(path), true, calibrationText("移除暗光谱校准文件成功"),
                             calibrationText("此设备未做暗光谱校准，不需要移除"));
}

void WindowCalibrationFiles::collectDarkCalibrate()
{
    // Any state but idle refuses the tool, so it does not compete with a running measurement for
    // the spectrometer.
    if (workbench.collectState() != COLLECT_IDLE) {
        Prompter::instance()->information(&window, calibrationText("错误"), calibrationText("请先停止测量"), QMessageBox::Ok);
        return;
    }
    // The host is declared before the dialog that refers to it. Locals are destroyed in reverse
    // order, so the dialog goes first and never holds a dead host.
    WindowDarkCalibrationHost toolHost(workbench, pages.devicePanel);
    DarkCalibrateDialog dialog(pages.devicePanel.session().spectrometers(), toolHost);
    Prompter::instance()->execDialog(&dialog);
}

void WindowCalibrationFiles::collectIntensityCalbrate()
{
    Prompter *prompter = Prompter::instance();
    // The count is tested before the key is read, so an empty device list gets its own message
    // instead of a failed comparison below.
    if (pages.devicePanel.listedDeviceCount() == 0) {
        prompter->information(&window, calibrationText("未发现设备"), calibrationText("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    const QString device = pages.devicePanel.selectedDeviceKey();
    if (device == "Simulated Spectrometer") {
        prompter->information(&window, calibrationText("错误"), calibrationText("模拟光谱仪不支持此功能"), QMessageBox::Ok);
        return;
    }
    // The calibration measures unprocessed spectra.
    pages.processingPage.switchOffForRawMeasurement();
    // The processing page is switched off only after both refusals, so a refused command leaves
    // its settings as they were. As above, the host must precede the dialog.
    WindowIntensityCalibrationHost toolHost(&pages.devicePanel, links);
    IntensityCalibrateDialog dialog(toolHost);
    prompter->execDialog(&dialog);
}

void WindowCalibrationFiles::collectLightCalibrate()
{
    // The light calibration builds on spectra with the dark already removed, so the switch must be
    // on beforehand; the command asks for it and does not turn it on itself.
    if (!ConfigManager::getInstance()->getSwitchAutobasing()) {
        Prompter::instance()->information(&window, calibrationText("错误"), calibrationText("请先开启去暗噪后，在进行光谱校准"), QMessageBox::Ok);
        return;
    }
    WindowLightCalibrationHost toolHost(workbench, &pages.devicePanel, links, acquisition);
    LightCalibrateDialog dialog(toolHost);
    Prompter::instance()->execDialog(&dialog);
}

void WindowCalibrationFiles::IntensityCalibrationFunc()
{
    // A checkable action changes its mark before it emits triggered, so isChecked() already tells
    // the new state. A missing action counts as unchecked and takes the removal branch.
    if (action(WindowAction::intensityCalibrationAct) && action(WindowAction::intensityCalibrationAct)->isChecked()) {
        NonlinearCalibrationDataManager *page = host.nonlinearityPage();
        // The page is remembered so that the other branch can find its tab without asking the
        // host, which would make a page just to remove it.
        nonlinearPage = page;
        pages.plotTabs.addTab(page, calibrationText("非线性校准"));
        pages.plotTabs.setCurrentWidget(page);
    } else {
        // The index is -1 when no page was ever shown or it has been destroyed. removeTab() does
        // not delete the page, so its contents are there when the tab returns.
        const int index = nonlinearPage ? pages.plotTabs.indexOf(nonlinearPage) : -1;
        if (index >= 0)
            pages.plotTabs.removeTab(index);
    }
}

void WindowCalibrationFiles::wavelengthCalibrationFunc()
{
    // The host is made first because the page is built with a reference to it. If the page was
    // destroyed with its parent, the pointer is null and both are made anew.
    if (!wavelengthPage) {
        wavelengthHost = std::make_unique<WindowWavelengthCalibrationHost>(workbench, links);
        wavelengthPage = new WavelengthCalibration(pages.devicePanel.session().spectrometers(), *wavelengthHost);
        // A side page taller or wider than its side scrolls inside it, as the window's own side pages
        // do, instead of taking its width from the plot.
        scrollPageContents(wavelengthPage);
    }
    // The page exists by now even if the action is unchecked; it then has no tab and no parent,
    // which is the case deleteLoosePages() deals with.
    if (action(WindowAction::wavelengthCalibrationAct) && action(WindowAction::wavelengthCalibrationAct)->isChecked()) {
        pages.sideTabs.addTab(wavelengthPage, calibrationText("校准"));
        pages.sideTabs.setCurrentWidget(wavelengthPage);
    } else {
        const int index = pages.sideTabs.indexOf(wavelengthPage);
        if (index >= 0)
            pages.sideTabs.removeTab(index);
    }
}

void WindowCalibrationFiles::usingNonLinear()
{
    ConfigManager *store = ConfigManager::getInstance();
    // The switch follows the stored setting, not the action's mark: a stored 0 or negative value
    // turns it on and writes 1, a stored 1 turns it off and writes 0.
    const bool on = store->getUsingYAxisNonlinear() <= 0;
    store->setUsingYAxisNonlinear(on ? 1 : 0);
    // The click has already flipped the mark by itself, so it is set again to agree with the
    // store. setChecked() does not emit triggered, so this slot is not entered a second time.
    if (action(WindowAction::usingNonLinearAct))
        action(WindowAction::usingNonLinearAct)->setChecked(on);
}

void WindowCalibrationFiles::saveDarkToDisk()
{
    Prompter *prompter = Prompter::instance();
    const QVector<double> wavelengths = pages.records.lastAcquisitionArrays().wavelengths;
    const QVector<double> intensities = pages.records.lastAcquisitionArrays().rawSpectra;
    // The file pairs each wavelength with an intensity, so arrays of unequal length, say 2048
    // against 2047, are refused just like an empty acquisition.
    if (wavelengths.isEmpty() || wavelengths.size() != intensities.size()) {
        prompter->information(&window, calibrationText("错误"), calibrationText("请先采集暗背景"), QMessageBox::Ok);
        return;
    }
    // Every later start takes this file as the dark: a lit spectrum is kept only when the
    // operator says so; any answer but "Yes" keeps the file as it was.
    DeviceSession *session = pages.devicePanel.measurementStack().session();
    // Two signs of light are weighed: a lamp held on now, and light during the last acquisition.
    // Without a session the first counts as off.
    const DarkSaveLight light = darkSaveLight(session && session->lights().lightHeldOn(),
                                              pages.records.lastAcquisitionLit());
    if (!darkSaveConfirmed(&window, light, calibrationText("保存暗光谱至磁盘文件")))
        return;
    const QByteArray text = DarkSpectrumText::render(wavelengths, intensities);
    std::string error;
    // The path is encoded as the platform's file names need it, since the writer takes a
    // std::string. On failure the log gets the reason and the operator a plain message.
    if (!ReplacementFile::writeWhole(QFile::encodeName(darkSpectrumPath()).toStdString(), text.constData(),
                                     std::size_t(text.size()), &error)) {
        qWarning() << "dark spectrum not written:" << darkSpectrumPath() << QString::fromStdString(error);
        prompter->information(&window, calibrationText("保存暗光谱至磁盘文件"), calibrationText("暗背景保存失败"), QMessageBox::Ok);
        return;
    }
    prompter->information(&window, calibrationText("成功"), calibrationText("暗背景保存成功"), QMessageBox::Ok);
}

void WindowCalibrationFiles::loadDarkFromDisk()
{
    const QString path = darkSpectrumPath();
    // A first start has no such file, so its absence is no error: the method returns silently and
    // the panel's references stay as they are.
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return;
    // An empty result is logged but still assigned below, so a file without a usable spectrum
    // clears both references, whereas a missing or unopened file leaves them alone.
    const QVector<double> intensities = DarkSpectrumText::parseIntensities(file.readAll());
    if (intensities.isEmpty())
        qWarning() << "dark spectrum file holds no finite spectrum, no dark loaded:" << path;
    // The one stored spectrum serves as the dark of the sample and of the white reference. Only
    // the transmission mode's references are written here.
    pages.devicePanel.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark = intensities;
    pages.devicePanel.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark = intensities;
}

void WindowCalibrationFiles::standardOffsetFunc()
{
    using FileDialogFolders::Kind;
    const QStringList files = Prompter::instance()->getOpenFileNames(
        &window, calibrationText("设置基准值"), FileDialogFolders::startFolder(Kind::SpectraImport),
        QStringLiteral("CSV File(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT File(*.txt);; MIC File(*.mic);; SPC File(*.spc)"));
    // An empty list means the dialog was cancelled; returning here also keeps first() from being
    // called on an empty list.
    if (files.isEmpty())
        return;
    FileDialogFolders::rememberFile(Kind::SpectraImport, files.first());
    // One filter goes with the whole batch: if the first file is "a.txt" and the second "b.csv",
    // both are imported under the TXT filter.
    pages.importer.importSpectrumFiles(nameFilterOf(files.first()), files, 1);
}

namespace {
// The time-sequence dialogs are made with the window and shown non-modally.
void showSequenceDialog(QDialog &dialog)
{
    // Qt applies a change of modality only when the dialog is next shown, so this has to come
    // before show().
    dialog.setModal(false);
    dialog.show();
}
} // namespace

void WindowCalibrationFiles::sequenceIntensityOpen()
{
    // show() returns at once, so the dialog stays open beside the running window, and asking again
    // for an open one makes no second copy.
    showSequenceDialog(pages.sequenceIntensityDialog);
}

void WindowCalibrationFiles::sequenceXOffsetOpen()
{
    // The dialog belongs to the window, so closing and reopening it works on the same object.
    showSequenceDialog(pages.sequenceXOffsetDialog);
}
