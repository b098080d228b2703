/*
 * Builds a page of measurement controls and runs the commands behind them: importing standard
 * files, storing a dark spectrum, generating a calibration from a computed lamp curve and
 * switching between transmittance and absorbance. Spectra come from the record store's last
 * acquisition; references and loaded calibrations go to the device panel's reference spectra. The
 * computed calibration takes two steps: generating writes a file from the bright and dark
 * references and the lamp settings, and a separate import loads that file. The display choice is
 * kept in the configuration, from which the constructor restores it.
 */
#include "ui/mainwindow/OperatePanel.h"
#include "ui/widgets/ReflowGridLayout.h"

#include "calibration/BlackbodyCalibration.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "app/FileDialogFolders.h"
#include "ui/mainwindow/wiring/SpectrumDisplayCommands.h"
#include "ui/records/RecordPageHost.h"
#include "ui/calibration/NewRadiaFileWidget.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WrappingPushButton.h"
#include "app/ReplacementFile.h"
#include "ui/plots/SpectrumPlotter.h"
#include "app/WorkbenchCodes.h"
#include "fileformats/StdFileReader.h"
#include "ui/plots/VisualizePanel.h"
#include "app/WorkbenchState.h"
#include "ui/widgets/WrappingComboBox.h"


#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
// The legend shows it in the interface language; it names the preview curve for one run only.
const char *const PreviewGraphName = QT_TRANSLATE_NOOP("OperatePanel", "计算辐射曲线");
}

// Widgets are built first, then laid out, and the signals are connected last. Setting the initial
// radio button therefore runs no slot: connected earlier, it would write the configuration and
// redraw the plot while the page is still being built.
OperatePanel::OperatePanel(DevicePanel &device, RadiometryHost *radiometry, RecordPageHost &records,
                           SpectrumDisplayCommands &display, const WorkbenchState &state, QWidget *parent)
    : QTabWidget(parent), devicePanel(device), radiometry(radiometry), records(records), display(display), state(state)
{
    // One page; the tab bar would only repeat the window's own tab.
    auto *page = new QWidget(this);
    addTab(page, QString());
    tabBar()->hide();
    auto *layout = new QVBoxLayout(page);

    standardFileBox = new QGroupBox(tr("透射反射[标准文件]"), page);
    // Two columns, the irradiance file's button under both, where the side has room; one column
    // where the translated texts are too wide for two.
    auto *standardsLayout = new ReflowGridLayout(standardFileBox);
    transFileButton = new QPushButton(tr("导入透射标准文件"), standardFileBox);
    reflexFileButton = new QPushButton(tr("导入反射标准文件"), standardFileBox);
    radiaFileButton = new WrappingPushButton(tr("导入指定游标辐射标准文件"), standardFileBox);
    standardsLayout->addWidget(transFileButton);
    standardsLayout->addWidget(reflexFileButton);
    standardsLayout->addWidget(radiaFileButton);
    // The imports start disabled and are switched on one at a time through setStandardFileEnabled.
    for (QPushButton *button : {transFileButton, reflexFileButton, radiaFileButton})
        button->setEnabled(false);

    radiationBox = new QGroupBox(tr("辐射测量"), page);
    auto *radiationGrid = new QGridLayout(radiationBox);
    // The calibration's own groups have frames: the side's width goes to their controls.
    radiationGrid->setContentsMargins(2, radiationGrid->contentsMargins().top(), 2, 2);
    // Created without a parent; adding it to the grid below makes radiationBox its parent, which
    // then deletes it.
    radioCalibration = new NewRadioCalibration(devicePanel.session().spectrometers(), radiometry);
    radiationGrid->addWidget(radioCalibration, 2, 0);

    displayModeBox = new QGroupBox(tr("显示模式"), page);
    auto *displayLayout = new QHBoxLayout(displayModeBox);
    transmittanceRadio = new QRadioButton(tr("透射率"), displayModeBox);
    absorbanceRadio = new QRadioButton(tr("吸光度"), displayModeBox);
    // A stored value of 1 selects absorbance and any other value falls back to transmittance. The
    // two buttons share a parent, so Qt keeps them mutually exclusive without a button group.
    if (ConfigManager::getInstance()->getRITMode() == 1)
        absorbanceRadio->setChecked(true);
    else
        transmittanceRadio->setChecked(true);
    displayLayout->addWidget(transmittanceRadio);
    displayLayout->addWidget(absorbanceRadio);

    advancedBox = new QGroupBox(tr("高级设置"), page);
    auto *advancedLayout = new QHBoxLayout(advancedBox);
    advancedLayout->addWidget(new QLabel(tr("标定文件间隔:"), advancedBox));
    calibrationIntervalCombo = new WrappingComboBox(advancedBox);
    calibrationIntervalCombo->addItem(QStringLiteral("1"));
    advancedLayout->addWidget(calibrationIntervalCombo, 1);

    radiationCalcBox = new QGroupBox(tr("计算辐射测量"), page);
    auto *calcLayout = new QGridLayout(radiationCalcBox);
    lampPowerSpin = new QSpinBox(radiationCalcBox);
    // The lower bound of 1 keeps a zero power, which would flatten the whole curve, out of the
    // calculation.
    lampPowerSpin->setRange(1, std::numeric_limits<int>::max());
    lampPowerSpin->setValue(5000);
    lampTemperatureSpin = new QDoubleSpinBox(radiationCalcBox);
    // Planck's law divides by the temperature, so zero must stay out of range here. The value is
    // in kelvin, as the label beside it says.
    lampTemperatureSpin->setRange(1, std::numeric_limits<int>::max());
    lampTemperatureSpin->setValue(3200.0);
    previewButton = new QPushButton(tr("预览计算辐射曲线"), radiationCalcBox);
    blackbodyAdjustButton = new QPushButton(tr("生成校准文件"), radiationCalcBox);
    importBlackbodyButton = new QPushButton(tr("导入计算校准文件"), radiationCalcBox);
    statusLabel = new QLabel(radiationCalcBox);
    transFileButton->setObjectName(QStringLiteral("transFileButton"));
    reflexFileButton->setObjectName(QStringLiteral("reflexFileButton"));
    radiaFileButton->setObjectName(QStringLiteral("radiaFileButton"));
    standardFileBox->setObjectName(QStringLiteral("standardFileBox"));
    radiationBox->setObjectName(QStringLiteral("radiationBox"));
    displayModeBox->setObjectName(QStringLiteral("displayModeBox"));
    transmittanceRadio->setObjectName(QStringLiteral("transmittanceRadio"));
    absorbanceRadio->setObjectName(QStringLiteral("absorbanceRadio"));
    advancedBox->setObjectName(QStringLiteral("advancedBox"));
    calibrationIntervalCombo->setObjectName(QStringLiteral("calibrationIntervalCombo"));
    radiationCalcBox->setObjectName(QStringLiteral("radiationCalcBox"));
    lampPowerSpin->setObjectName(QStringLiteral("lampPowerSpin"));
    lampTemperatureSpin->setObjectName(QStringLiteral("lampTemperatureSpin"));
    previewButton->setObjectName(QStringLiteral("previewButton"));
    blackbodyAdjustButton->setObjectName(QStringLiteral("blackbodyAdjustButton"));
    importBlackbodyButton->setObjectName(QStringLiteral("importBlackbodyButton"));
    // The object name differs from the member's name, so a lookup by name has to use
    // blackbodyStatusLabel.
    statusLabel->setObjectName(QStringLiteral("blackbodyStatusLabel"));
    calcLayout->addWidget(new QLabel(tr("光源功率(μW)"), radiationCalcBox), 0, 0);
    calcLayout->addWidget(lampPowerSpin, 0, 1);
    calcLayout->addWidget(new QLabel(tr("光源温度(K)"), radiationCalcBox), 1, 0);
    calcLayout->addWidget(lampTemperatureSpin, 1, 1);
    calcLayout->addWidget(previewButton, 2, 0, 1, 2);
    calcLayout->addWidget(blackbodyAdjustButton, 3, 0, 1, 2);
    calcLayout->addWidget(importBlackbodyButton, 4, 0, 1, 2);
    calcLayout->addWidget(statusLabel, 5, 0, 1, 2);

    layout->addWidget(standardFileBox);
    layout->addWidget(radiationBox);
    layout->addWidget(displayModeBox);
    layout->addWidget(advancedBox);
    layout->addWidget(radiationCalcBox);
    // The stretch takes the spare height, so the groups stay packed at the top when
    // setSectionVisible hides some of them.
    layout->addStretch();

    connect(transFileButton, &QPushButton::clicked, this, &OperatePanel::transFileFunc);
    connect(reflexFileButton, &QPushButton::clicked, this, &OperatePanel::reflexFileFunc);
    connect(radiaFileButton, &QPushButton::clicked, this, &OperatePanel::radiaFileFunc);
    connect(previewButton, &QPushButton::clicked, this, &OperatePanel::onPreviewBlackbodyRadiationBtnClicked);
    connect(blackbodyAdjustButton, &QPushButton::clicked, this, &OperatePanel::onBlackbodyAdjustBtnClicked);
    connect(importBlackbodyButton, &QPushButton::clicked, this, &OperatePanel::onImportBlackbodyAdjustFileClicked);
    // One click toggles both buttons, one on and one off. Both slots ignore the off signal, so a
    // switch saves the mode and redraws once rather than twice.
    connect(transmittanceRadio, &QRadioButton::toggled, this, &OperatePanel::transDisplay);
    connect(absorbanceRadio, &QRadioButton::toggled, this, &OperatePanel::absorbDisplay);
    // Connected after absorbDisplay on purpose of order: direct connections run in the order they
    // were made, so when absorbance is switched on, the mode is stored and the plot redrawn before
    // absorbanceShownChanged goes out.
    connect(absorbanceRadio, &QRadioButton::toggled, this, &OperatePanel::absorbanceShownChanged);
}

// The enum value is used as an index, so StandardFile has to keep the order transmission,
// reflection, irradiance, counted from 0. Reordering either side alone would switch the wrong
// button.
void OperatePanel::setStandardFileEnabled(StandardFile file, bool on)
{
    QPushButton *const buttons[] = {transFileButton, reflexFileButton, radiaFileButton};
    buttons[file]->setEnabled(on);
}

// Section indexes this array as well: 0 is the display mode, 1 the radiation measurement and 2 the
// computed radiation. The standard file and advanced groups have no entry and stay as they are.
void OperatePanel::setSectionVisible(Section section, bool on)
{
    QGroupBox *const boxes[] = {displayModeBox, radiationBox, radiationCalcBox};
    boxes[section]->setVisible(on);
}

bool OperatePanel::absorbanceShown() const
{
    return absorbanceRadio->isChecked();
}

// Maps a running mode and a reference kind to a numeric code. Kinds 1 and 2 are tested by value,
// and any other kind takes the last branch; in spectrometer mode kind 2 gives 0, kind 1 gives 14
// and kind 0 gives 13.
int OperatePanel::referenceCodeFor(int mode, int kind)
{
    switch (mode) {
    case RUNNING_MODE_SPECTROMETER:
        return kind == 2 ? 0 : kind == 1 ? 14 : 13;
    case RUNNING_MODE_TRANSMISSION:
    case RUNNING_MODE_REFLECTION:
    case RUNNING_MODE_RADIOMETRY:
    case RUNNING_MODE_ABSORBANCE:
    case RUNNING_MODE_CONCENTRATION:
        // The code is an offset from the mode's own value: a mode numbered 20 would give 21 for
        // kind 2, 23 for kind 1 and 22 otherwise. Renumbering these modes therefore changes their
        // codes too.
        return mode + (kind == 2 ? 1 : kind == 1 ? 3 : 2);
    case RUNNING_MODE_LASER_GAUGE:
        return kind == 2 ? 62 : kind == 1 ? 14 : 13;
    default:
        // Spectrometer, laser gauge and unlisted modes share 14 and 13 and differ just in kind 2,
        // which gives 0, 62 and 12 respectively.
        return kind == 2 ? 12 : kind == 1 ? 14 : 13;
    }
}

// Uses the running mode at the moment of the call, unlike signalDarkFunc, which goes by the chosen
// running mode.
int OperatePanel::referenceCode(int kind) const
{
    return referenceCodeFor(state.runningMode(), kind);
}

// Reads both spin boxes on each call, so the preview follows the values now on the page, even if a
// calibration file was generated with others.
QVector<double> OperatePanel::planckCurve(const QVector<double> &wavelengths) const
{
    return BlackbodyCalibration::planckCurve(wavelengths, lampPowerSpin->value(), lampTemperatureSpin->value());
}

// The generating and the importing command both take the path from here, which is what makes the
// import find the generated file. The name must stay different from twoLampFilePath's, as both
// files lie in the same folder.
QString OperatePanel::blackbodyFilePath()
{
    return ConfigManager::getInstance()->getAdjustFilesDir() + "/calibrate_blackbody.txt";
}

QString OperatePanel::twoLampFilePath()
{
    return ConfigManager::getInstance()->getAdjustFilesDir() + "/calibrate.txt";
}

// Returns an empty list when there is no record store, so callers need one emptiness check for
// both a missing store and a missing acquisition.
QVector<double> OperatePanel::currentWavelengths() const
{
    return records.recordStore() ? records.recordStore()->lastAcquisitionArrays().wavelengths : QVector<double>();
}

void OperatePanel::rejoinTwoLampCalibration()
{
    radioCalibration->changeData();
}

// Takes the raw spectrum of the last acquisition as the dark background. It refuses while an
// acquisition is running or when no spectrum exists, and in both cases the stored backgrounds stay
// unchanged.
void OperatePanel::signalDarkFunc()
{
    Prompter *prompter = Prompter::instance();
    DevicePanel *panel = &devicePanel;
    if (panel->session().status().acquiring()) {
        prompter->information(this, tr("失败"), tr("停止采集后，再点击保存按钮"), QMessageBox::Ok);
        return;
    }
    const QVector<double> spectrum =
        records.recordStore() ? records.recordStore()->lastAcquisitionArrays().rawSpectra : QVector<double>();
    if (spectrum.isEmpty()) {
        prompter->information(this, tr("失败"), tr("请先采集图谱后才能保存背景"), QMessageBox::Ok);
        return;
    }
    // The session receives the dark spectrum in every mode. Transmission and reflection also keep
    // a copy among their own references; in other modes the session's is the only one set here.
    panel->session().spectra().setDarkSpectrum(spectrum);
    const int mode = state.chosenRunningMode();
    if (mode == RUNNING_MODE_TRANSMISSION)
        panel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark = spectrum;
    else if (mode == RUNNING_MODE_REFLECTION)
        panel->referenceSpectra().references(RUNNING_MODE_REFLECTION).dark = spectrum;
}

// The kind is a running mode constant, handed on to loadStandardFile to say which reference the
// files belong to. All chosen files are passed together, while the remembered folder and the
// warning go by the first.
void OperatePanel::importStandardFiles(int kind)
{
    using FileDialogFolders::Kind;
    const QStringList files = Prompter::instance()->getOpenFileNames(
        this, QString(), FileDialogFolders::startFolder(Kind::CalibrationFiles),
        QStringLiteral("TXT FILE(*.txt);;CSV File(*.csv) ;;MAP File(*.map);;CAL File(*.cal)"));
    // A cancelled dialog gives an empty list; returning here also protects the calls to first()
    // below, which need at least one entry.
    if (files.isEmpty())
        return;
    // Remembered before loading, so the next dialog starts in this folder even if the files can't
    // be read.
    FileDialogFolders::rememberFile(Kind::CalibrationFiles, files.first());
    if (!devicePanel.referenceSpectra().loadStandardFile(files, kind))
        Prompter::instance()->warning(this, tr("透射反射[标准文件]"), tr("无法读取文件：") + files.first(), QMessageBox::Ok);
}

void OperatePanel::transFileFunc()
{
    importStandardFiles(RUNNING_MODE_TRANSMISSION);
}

void OperatePanel::reflexFileFunc()
{
    importStandardFiles(RUNNING_MODE_REFLECTION);
}

// Loads the two-lamp calibration from its fixed path without a file dialog. The flag is cleared
// only after a successful load, so a failed import doesn't relabel the calibration in use.
void OperatePanel::radiaFileFunc()
{
    DevicePanel *panel = &devicePanel;
    if (panel->referenceSpectra().loadStandardFile({twoLampFilePath()}, RUNNING_MODE_RADIOMETRY)) {
        panel->referenceSpectra().blackbodyCalibration = false;
        statusLabel->setText(tr("校准文件导入成功"));
    } else {
        statusLabel->setText(tr("导入失败 原因：未生成校准文件"));
    }
}

void OperatePanel::onImportBlackbodyAdjustFileClicked()
{
    DevicePanel *panel = &devicePanel;
    const QString path = blackbodyFilePath();
    // A missing file leaves the imported calibration as it was.
    if (!QFileInfo(path).isFile()) {
        statusLabel->setText(tr("导入失败 原因：未生成校准文件"));
        return;
    }
    if (panel->referenceSpectra().loadStandardFile(path.split(','), RUNNING_MODE_RADIOMETRY)) {
        // Both radiometric imports load under RUNNING_MODE_RADIOMETRY, so this flag is what tells
        // a computed calibration from a two-lamp one. It has to change together with a successful
        // load.
        panel->referenceSpectra().blackbodyCalibration = true;
        statusLabel->setText(tr("计算辐射校准文件导入成功"));
    } else {
        statusLabel->setText(tr("导入失败 原因：未生成校准文件"));
    }
}

void OperatePanel::newRadiaFileFunc()
{
    auto *widget = new NewRadiaFileWidget(devicePanel.session().spectrometers(), radiometry);
    // The window is created without a parent here, so closing it is what frees it. Each call opens
    // a new one.
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->show();
}

void OperatePanel::onPreviewBlackbodyRadiationBtnClicked()
{
    const QVector<double> wavelengths = currentWavelengths();
    if (wavelengths.isEmpty())
        return;
    // The curve is computed on the last acquisition's wavelengths, giving one value for each
    // plotted point. The name is translated at this point because the constant holds just the
    // source text marked for translation.
    records.currentPlotPanel()->showPreviewCurve(records.spectrumPlotter(), tr(PreviewGraphName), wavelengths,
                                               planckCurve(wavelengths));
}

// Combines the last acquisition's wavelengths, the radiometry white and whiteDark references, the
// selected device's integration time in microseconds and the lamp settings into a calibration
// text. Any status but Ok ends with a warning before the file is touched. Success writes the file
// but doesn't load it; onImportBlackbodyAdjustFileClicked does that.
void OperatePanel::onBlackbodyAdjustBtnClicked()
{
    using namespace BlackbodyCalibration;
    Prompter *prompter = Prompter::instance();
    DevicePanel *panel = &devicePanel;
    const quint64 integrationUs = ConfigManager::getInstance()->getUsIntegration(panel->selectedDeviceKey());
    const Result result = build(currentWavelengths(), panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).white, panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).whiteDark, double(integrationUs),
                                lampPowerSpin->value(), lampTemperatureSpin->value());
    switch (result.status) {
    case Status::NoBright:
        prompter->warning(this, tr("警告"), tr("明光谱尚未保存!"), QMessageBox::Ok);
        return;
    case Status::NoDark:
        prompter->warning(this, tr("警告"), tr("暗光谱尚未保存!"), QMessageBox::Ok);
        return;
    case Status::NoWavelengths:
        prompter->warning(this, tr("警告"), tr("波长获取错误!"), QMessageBox::Ok);
        return;
    case Status::BadDifference:
        prompter->warning(this, tr("警告"), tr("明光谱或暗光谱有误,请重新保存明光谱或暗光谱。"), QMessageBox::Ok);
        return;
    case Status::Ok:
        break;
    }
    // Pixels without signal don't stop the calibration: with 3 of them, the log gets one line and
    // the file is still written.
    if (result.zeroedPixels > 0)
        qWarning() << "blackbody calibration:" << result.zeroedPixels << "pixels without signal get factor 0";
    const QString path = blackbodyFilePath();
    std::string error;
    // The writer takes a narrow string, so encodeName converts the path to the platform's file
    // name encoding, which matters for folders with non-ASCII names. The size is passed along with
    // the data, so the length doesn't depend on a terminator.
    if (!ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), result.text.constData(),
                                     std::size_t(result.text.size()), &error)) {
        qWarning() << "blackbody calibration not written:" << path << QString::fromStdString(error);
        prompter->warning(this, tr("失败"), tr("标准文件生成失败！"), QMessageBox::Ok);
        return;
    }
    prompter->information(this, tr("成功"), tr("标准文件已生成！"), QMessageBox::Ok);
}

// Takes 0 for transmittance and 1 for absorbance, the same values the constructor reads back. The
// mode is stored first because neither redraw call receives it as an argument.
void OperatePanel::showDisplay(int ritMode)
{
    ConfigManager::getInstance()->setRITMode(ritMode);
    // The processed view is drawn again in the quantity chosen, and titled by it.
    display.currentReduceDarkMode();
    // There may be no current plot panel; the choice is then still stored and the replot is
    // skipped.
    if (VisualizePanel *panel = records.currentPlotPanel())
        panel->replot();
}

// Reacts just to being switched on; the off signal belongs to a change that absorbDisplay handles.
void OperatePanel::transDisplay(bool on)
{
    if (on)
        showDisplay(0);
}

void OperatePanel::absorbDisplay(bool on)
{
    if (on)
        showDisplay(1);
}
