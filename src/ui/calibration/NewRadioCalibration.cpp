/*
 * Builds radiometric calibrations from one or two standard lamps, keeps each as a named folder,
 * and installs a chosen one on the host. Lamp files and measurements collect in the calibration
 * object; Calibration then settles the name and folder, checks the inputs and has the results
 * written. Importing is a separate path: store loads a folder, joins the data for the devices in
 * use, and install passes the curve on. changeData repeats only the join and the install, and only
 * after a successful import has set calibrationLoaded.
 */
#include "ui/calibration/NewRadioCalibration.h"
#include "measurement/SessionSpectrometers.h"
#include "ui/widgets/ReflowGridLayout.h"

#include "app/CalibrationFolders.h"
#include "app/ConfigManager.h"
#include "app/FileDialogFolders.h"
#include "ui/widgets/Prompter.h"
#include "calibration/RadiometryHost.h"
#include "app/ReplacementFile.h"
#include "measurement/SpectrometerModels.h"
#include "app/WorkbenchCodes.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The devices a generation covers: every open channel while the spectrometers work in step;
// working independently only the selected one measured the lamps, so it alone is calibrated.
QStringList devicesToCalibrate(const SessionSpectrometers &spectrometers, const QStringList &inUse)
{
    // The input check and both calculations take their device list from here, so the devices
    // checked are the devices calibrated.
    if (ConfigManager::getInstance()->getSpecParallelMode() == SyncIndependent)
        return inUse;
    return spectrometers.keys();
}
} // namespace

NewRadioCalibration::NewRadioCalibration(SessionSpectrometers &spectrometers, RadiometryHost *host, QWidget *parent)
    : QWidget(parent), host(host),
      spectrometers(spectrometers)
{
    buildWidgets();
    // Stays false until an import succeeds; changeData does nothing before that.
    calibrationLoaded = false;

    connect(downloadButton, &QPushButton::clicked, this, &NewRadioCalibration::downloadFileFormat);
    connect(lamp1ImportButton, &QPushButton::clicked, this, &NewRadioCalibration::importCalFile);
    connect(lamp2ImportButton, &QPushButton::clicked, this, &NewRadioCalibration::importCalFile);
    for (QPushButton *button : {lamp1LightButton, lamp1DarkButton, lamp2LightButton, lamp2DarkButton})
        connect(button, &QPushButton::clicked, this, &NewRadioCalibration::dataAcquisition);
    connect(generateButton, &QPushButton::clicked, this, &NewRadioCalibration::Calibration);
    connect(deleteButton, &QPushButton::clicked, this, &NewRadioCalibration::dealFile);
    connect(importButton, &QPushButton::clicked, this, &NewRadioCalibration::importFiledata);
    connect(lamp1Group, &QGroupBox::toggled, this, &NewRadioCalibration::storeLampStates);
    connect(lamp2Group, &QGroupBox::toggled, this, &NewRadioCalibration::storeLampStates);

    ConfigManager *settings = ConfigManager::getInstance();
    bool deuterium = false;
    bool tungsten = false;
    // Read as a pair before either box is set, since each change of a box already makes
    // storeLampStates write both. A checkable box starts checked: with true and false stored, the
    // first call changes nothing and the second writes true and false.
    settings->getDeuteriumTungstenEnable(&deuterium, &tungsten);
    lamp1Group->setChecked(deuterium);
    lamp2Group->setChecked(tungsten);
    // The lamp files of the last session are read again; a missing one loads nothing, silently.
    const QString path1 = settings->getDeuteriumPath();
    // loadLampFile reads the path from this field, so the text has to be set before the call.
    lamp1PathEdit->setText(path1);
    loadLampFile(1, TwoLampCalibration::lampKeyOf(path1));
    const QString path2 = settings->getTungstenPath();
    lamp2PathEdit->setText(path2);
    loadLampFile(2, TwoLampCalibration::lampKeyOf(path2));

    fillCalibrationList();
}

NewRadioCalibration::~NewRadioCalibration() = default;

void NewRadioCalibration::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    // Its groups stand inside the page's own group: no second margin around them.
    layout->setContentsMargins(0, 0, 0, 0);

    auto *calibrationBox = new QGroupBox(tr("校准模块"), this);
    auto *calibrationLayout = new QVBoxLayout(calibrationBox);
    downloadButton = new QPushButton(tr("下载定标文件格式"), calibrationBox);
    calibrationLayout->addWidget(downloadButton);

    // The reference parameters are the widget's own pointers, so each call fills the five fields
    // of one lamp. The three buttons have the same type, so a swapped argument would compile and
    // connect the wrong action.
    auto lampGroup = [&](const QString &title, const QString &light, const QString &dark, QGroupBox *&group,
                         QLineEdit *&pathEdit, QPushButton *&importFile, QPushButton *&lightButton,
                         QPushButton *&darkButton) {
        group = new QGroupBox(title, calibrationBox);
        group->setCheckable(true);
        auto *groupLayout = new QVBoxLayout(group);
        auto *pathRow = new QHBoxLayout;
        pathRow->addWidget(new QLabel(tr("文件路径:"), group));
        pathEdit = new QLineEdit(group);
        pathRow->addWidget(pathEdit);
        importFile = new QPushButton(tr("导入定标文件"), group);
        pathRow->addWidget(importFile);
        groupLayout->addLayout(pathRow);
        // Side by side where the page is wide enough, one above the other where it is not.
        auto *buttonRow = new ReflowGridLayout;
        lightButton = new QPushButton(light, group);
        darkButton = new QPushButton(dark, group);
        buttonRow->addWidget(lightButton);
        buttonRow->addWidget(darkButton);
        groupLayout->addLayout(buttonRow);
        calibrationLayout->addWidget(group);
    };
    lampGroup(tr("标准灯源一：采集模块"), tr("灯源一明光谱"), tr("灯源一暗光谱"), lamp1Group, lamp1PathEdit,
              lamp1ImportButton, lamp1LightButton, lamp1DarkButton);
    lampGroup(tr("标准灯源二：采集模块"), tr("灯源二明光谱"), tr("灯源二暗光谱"), lamp2Group, lamp2PathEdit,
              lamp2ImportButton, lamp2LightButton, lamp2DarkButton);
    generateButton = new QPushButton(tr("生成校准文件"), calibrationBox);
    calibrationLayout->addWidget(generateButton);

    auto *importBox = new QGroupBox(tr("导入模块"), this);
    auto *importLayout = new QVBoxLayout(importBox);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(new QLabel(tr("文件导入状态"), importBox));
    importStateLabel = new QLabel(tr("未导入"), importBox);
    stateRow->addWidget(importStateLabel);
    importLayout->addLayout(stateRow);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(new QLabel(tr("校准文件"), importBox));
    calibrationList = new QComboBox(importBox);
    listRow->addWidget(calibrationList, 1);
    importLayout->addLayout(listRow);
    deleteButton = new QPushButton(tr("删除校准文件"), importBox);
    importButton = new QPushButton(tr("导入校准文件"), importBox);
    importLayout->addWidget(deleteButton);
    importLayout->addWidget(importButton);

    layout->addWidget(calibrationBox);
    layout->addWidget(importBox);
    layout->addStretch();
}

// Lamp 1 is stored under the deuterium setting and lamp 2 under the tungsten one.
// NewRadiaFileWidget reads and writes the same settings, so the two pages share one selection.
void NewRadioCalibration::storeLampStates()
{
    ConfigManager::getInstance()->setDeuteriumTungstenEnable(lamp1Group->isChecked(), lamp2Group->isChecked());
}

QStringList NewRadioCalibration::devicesInUse() const
{
    // The keys are held in a local because their address is passed on, and it is valid only during
    // this call. A null pointer says that there is no synchronised set, which differs from a set
    // without keys.
    const QStringList synchronised = spectrometers.connections().synchronisedKeys();
    return RadiometricCalibrationStore::devicesInUse(host ? host->selectedDevice() : QString(),
                                                     spectrometers.connections().hasSynchronisedSet() ? &synchronised : nullptr);
}

// ---- lamp files and the template ----------------------------------------------------------------

bool NewRadioCalibration::loadLampFile(int lamp, const QString &lampDataKey)
{
    // Any number but 1 means lamp 2. The path comes from the field, not from an argument, so
    // callers must fill the field first.
    const QString path = lamp == 1 ? lamp1PathEdit->text() : lamp2PathEdit->text();
    return calibration.loadLampFile(lamp, path, lampDataKey);
}

// Any sender other than lamp1ImportButton counts as lamp 2.
bool NewRadioCalibration::loadLampFile(QObject *sendingButton, const QString &lampDataKey)
{
    return loadLampFile(sendingButton == lamp1ImportButton ? 1 : 2, lampDataKey);
}

void NewRadioCalibration::importCalFile()
{
    QObject *button = sender();
    const int lamp = button == lamp1ImportButton ? 1 : 2;
    ConfigManager *settings = ConfigManager::getInstance();
    const QString path = Prompter::instance()->getOpenFileName(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::CalibrationFiles),
                                                               QStringLiteral("CSV File(*.csv);;TXT File(*.txt)"));
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::CalibrationFiles, path);
    const QString key = TwoLampCalibration::lampKeyOf(path);
    if (lamp == 1) {
        lamp1PathEdit->setText(path);
        settings->setDeuteriumPath(path);
    } else {
        lamp2PathEdit->setText(path);
        settings->setTungstenPath(path);
    }
    // The field and the setting already hold the new path here, and they keep it when the file
    // cannot be loaded.
    if (!loadLampFile(lamp, key))
        Prompter::instance()->warning(this, tr("警告"), tr("标定文件格式不对，请查看标定文件内部数据格式"));
}

void NewRadioCalibration::downloadFileFormat()
{
    using FileDialogFolders::Kind;
    const QString folder = Prompter::instance()->getExistingDirectory(
        nullptr, QStringLiteral("path"), FileDialogFolders::startFolder(Kind::CalibrationFiles));
    if (folder.isEmpty())
        return;
    FileDialogFolders::rememberFolder(Kind::CalibrationFiles, folder);
    const QString path = folder + '/' + TwoLampCalibration::templateFileName();
    qDebug().noquote() << path;
    const QByteArray text = TwoLampCalibration::templateText();
    // The writer takes the path as bytes, so encodeName converts it to the encoding of the file
    // system. text is a named variable because constData points into it.
    const bool written = ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(),
                                                     size_t(text.size()));
    Prompter::instance()->information(this, tr("提示"),
                                      written ? tr("文件格式下载成功") : tr("文件格式下载失败路径错误，请重试"));
}

// ---- measurement ------------------------------------------------------------------------------------

void NewRadioCalibration::dataAcquisition()
{
    QObject *button = sender();
    // Lamp1Light is the starting value, so the chain has no branch that sets it; the last test
    // sends away any sender that is not one of the four buttons.
    TwoLampCalibration::Measurement which = TwoLampCalibration::Lamp1Light;
    if (button == lamp1DarkButton)
        which = TwoLampCalibration::Lamp1Dark;
    else if (button == lamp2LightButton)
        which = TwoLampCalibration::Lamp2Light;
    else if (button == lamp2DarkButton)
        which = TwoLampCalibration::Lamp2Dark;
    else if (button != lamp1LightButton)
        return;
    QString failed;
    // The measurement goes into the calibration object, where checkLampInputs and the calculations
    // find it later. failed receives the detail that is added to the warning.
    if (!spectrometers.models().measureTwoLamp(calibration, which, devicesInUse(), &failed)) {
        Prompter::instance()->warning(this, tr("辐射测量"), tr("光谱采集失败：") + failed);
        return;
    }
    if (host)
        host->showTip(tr("测量完成"), 500);
}

// ---- generation -------------------------------------------------------------------------------------

bool NewRadioCalibration::askCalibrationName()
{
    const QString dir = radiometricCalibrationDir();
    for (;;) {
        bool ok = false;
        const QString name =
            Prompter::instance()->getText(nullptr, tr("更改名称"), tr("输入新名称："), QStringLiteral("FileName"), &ok);
        if (!ok)
            return false;
        if (RadiometricCalibrationStore::isAcceptableName(name, dir)) {
            // Name and folder change together and only for an accepted name: with lampA the folder
            // is dir followed directly by lampA. Cancelling leaves both as they were.
            calibration.calibrationName = name;
            calibration.calibrationFolder = dir + name;
            return true;
        }
        Prompter::instance()->information(this, tr("问题"), tr("名称不合法"));
    }
}

bool NewRadioCalibration::prepareCalibrationFolder()
{
    if (!QFileInfo::exists(calibration.calibrationFolder))
        return makeFolder();
    // The values are positions in the list of button texts below, so the two orders must match: 0
    // overwrites, 1 renames and 2 cancels.
    enum { Overwrite, Rename, Cancel };
    const int answer = Prompter::instance()->choose(
        nullptr, tr("提示"), tr("当前校准文件已经存在，是否确定在当前文件保存，可能覆盖已经校准的文件"),
        {tr("确定覆盖"), tr("修改保存文件"), tr("取消保存")}, Overwrite, Cancel);
    if (answer == Overwrite)
        return true;
    // The name dialog opens only after Rename, and cancelling it ends the generation just as
    // Cancel does. Once a name is accepted, calibrationFolder already points at the new place.
    if (answer != Rename || !askCalibrationName())
        return false;
    // No second question for the new name: it is created when missing and used as it is.
    return QFileInfo(calibration.calibrationFolder).isDir() || makeFolder();
}

bool NewRadioCalibration::makeFolder()
{
    // mkpath also creates missing parents and returns true for a folder that exists already, so
    // neither case reaches the warning.
    if (QDir().mkpath(calibration.calibrationFolder))
        return true;
    Prompter::instance()->warning(this, tr("生成校准文件"), tr("校准文件写入失败：") + '\n' + calibration.calibrationFolder);
    return false;
}

// A false result has already told the user why, so the caller just stops.
bool NewRadioCalibration::checkLampInputs(int lamp)
{
    const TwoLampCalibration::CheckResult result =
        calibration.checkLampInputs(lamp, devicesToCalibrate(spectrometers, devicesInUse()));
    if (result.check == TwoLampCalibration::Passed)
        return true;
    Prompter::instance()->information(this, tr("问题"), TwoLampCalibration::checkText(result.check));
    return false;
}

// Expects calibrationFolder to be ready and checkLampInputs to have passed for this lamp;
// Calibration sees to both.
void NewRadioCalibration::calibrateSingleLamp(int lamp)
{
    const TwoLampCalibration::WriteReport report =
        calibration.calibrateSingleLamp(lamp, devicesToCalibrate(spectrometers, devicesInUse()));
    // The name is listed even when some writes failed, so the folder can still be chosen, for
    // example to delete it.
    addToList(calibration.calibrationName);
    if (reportWrites(report))
        Prompter::instance()->information(this, tr("成功"), tr("校准完成"));
}

// Needs the inputs of both lamps to have passed; listing and reporting follow calibrateSingleLamp.
void NewRadioCalibration::calibrateTwoLamps()
{
    const TwoLampCalibration::WriteReport report =
        calibration.calibrateTwoLamps(devicesToCalibrate(spectrometers, devicesInUse()));
    addToList(calibration.calibrationName);
    if (reportWrites(report))
        Prompter::instance()->information(this, tr("成功"), tr("校准完成"));
}

// Success stays silent here, so the caller shows the completion message. Two failed entries give
// the heading followed by two lines.
bool NewRadioCalibration::reportWrites(const TwoLampCalibration::WriteReport &report)
{
    if (report.ok())
        return true;
    Prompter::instance()->warning(this, tr("生成校准文件"), tr("校准文件写入失败：") + '\n' + report.failed.join('\n'));
    return false;
}

void NewRadioCalibration::addToList(const QString &name)
{
    // Overwriting an existing calibration must not list it twice; findText returns -1 when the
    // name is new.
    if (calibrationList->findText(name) < 0)
        calibrationList->addItem(name);
}

void NewRadioCalibration::Calibration()
{
    const bool lamp1 = lamp1Group->isChecked();
    const bool lamp2 = lamp2Group->isChecked();
    // Without a lamp there is nothing to compute: ask nothing and make no folder.
    if (!lamp1 && !lamp2) {
        Prompter::instance()->information(this, tr("生成校准文件"), tr("请先选择标准灯源"));
        return;
    }
    // The name comes first because the folder path is built from it. Either step can end the
    // generation, and a cancelled name skips the folder step.
    if (!askCalibrationName() || !prepareCalibrationFolder())
        return;
    if (lamp1 && lamp2) {
        // The second lamp is checked only when the first has passed, so at most one complaint
        // appears.
        if (checkLampInputs(1) && checkLampInputs(2))
            calibrateTwoLamps();
    } else {
        // Exactly one box is ticked here, so lamp 1 being off means lamp 2.
        const int lamp = lamp1 ? 1 : 2;
        if (checkLampInputs(lamp))
            calibrateSingleLamp(lamp);
    }
}

// ---- the list of calibrations -------------------------------------------------------------------------

void NewRadioCalibration::fillCalibrationList()
{
    calibrationList->clear();
    calibrationList->addItems(RadiometricCalibrationStore::listCalibrations(radiometricCalibrationDir()));
}

bool NewRadioCalibration::removeCalibrationFolder(const QString &path)
{
    // Only the last part of the path is used, and it is looked up in the calibration directory:
    // any/abc stands for abc there. A path ending in a slash would give an empty name.
    const QFileInfo folder(path);
    return RadiometricCalibrationStore::removeCalibration(radiometricCalibrationDir(), folder.fileName());
}

void NewRadioCalibration::dealFile()
{
    const QMessageBox::StandardButton answer = Prompter::instance()->question(
        this, tr("提醒"), tr("是否删除当前文件下的所有校准文件（不可逆）"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // Read after the answer; with an empty list there is no current text and nothing is deleted.
    const QString name = calibrationList->currentText();
    if (name.isEmpty())
        return;
    if (!removeCalibrationFolder(radiometricCalibrationDir() + name)) {
        Prompter::instance()->warning(this, tr("删除校准文件"), tr("删除校准文件失败"));
        return;
    }
    // Reached only after the folder was removed. Data imported from it earlier stay loaded, and
    // changeData can still join them.
    calibrationList->removeItem(calibrationList->currentIndex());
}

// ---- import and re-join -------------------------------------------------------------------------------------

void NewRadioCalibration::install(const RadiometricCalibrationStore::Joined &joined)
{
    if (host)
        host->installTwoLampCalibration(joined.wavelengths, joined.coefficients);
}

// Loads the selected calibration for the devices in use and installs the joined curve. What was
// loaded stays in store, which lets changeData join it again without another import.
void NewRadioCalibration::importFiledata()
{
    store.loadedWavelengths.clear();
    store.loadedCoefficients.clear();
    const QStringList devices = devicesInUse();
    if (devices.isEmpty())
        return;
    const QString name = calibrationList->currentText();
    // The bounds depend on the number of devices; joinLoadedCalibration asks for them in the same
    // way, so both joins follow one rule.
    const RadiometricCalibrationStore::ImportResult result = store.importCalibration(
        radiometricCalibrationDir() + name, devices, RadiometricCalibrationStore::storedBounds(devices.size()));
    if (result.outcome != RadiometricCalibrationStore::Imported || !host) {
        // The device panel keeps the calibration it had; a splice change no longer re-installs.
        calibrationLoaded = false;
        Prompter::instance()->information(this, tr("问题"), tr("文件导入失败"));
        return;
    }
    install(result.joined);
    importStateLabel->setText(tr("导入成功") + name);
    // Set last, after the curve was handed to the host; from now on changeData may replace it.
    calibrationLoaded = true;
}

// Works on what importFiledata left in store and fetches the bounds afresh, so a join follows
// bounds that have changed since the import. Both output vectors are replaced.
void NewRadioCalibration::joinLoadedCalibration(const QStringList &deviceKeys, QVector<double> &wavelengths,
                                                QVector<double> &coefficients) const
{
    const RadiometricCalibrationStore::Joined joined =
        store.joinLoadedCalibration(deviceKeys, RadiometricCalibrationStore::storedBounds(deviceKeys.size()));
    wavelengths = joined.wavelengths;
    coefficients = joined.coefficients;
}

// Joins for the devices in use now, which may differ from those at the import. Without devices or
// a successful import the host keeps the curve it has.
void NewRadioCalibration::changeData()
{
    const QStringList devices = devicesInUse();
    if (devices.isEmpty() || !calibrationLoaded)
        return;
    RadiometricCalibrationStore::Joined joined;
    joinLoadedCalibration(devices, joined.wavelengths, joined.coefficients);
    install(joined);
}
