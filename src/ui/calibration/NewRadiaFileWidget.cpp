/*
 * Measures one standard lamp and turns its bright and dark spectra, together with the lamp's data
 * file, into a text file of coefficients that can be imported again later. Collect fills one of
 * four spectrum members per click and waits for the host while events keep running. Calibration
 * then runs a fixed chain of preparing segments, reading and interpolating the lamp data,
 * computing and saving, whose steps share wavelengths, spliceRanges, segmentTimes and
 * coefficients. The combo box and calibrationFiles are filled together and serve deleting and
 * importing.
 */
#include "ui/calibration/NewRadiaFileWidget.h"
#include "measurement/SessionSpectrometers.h"
#include "app/FileDialogFolders.h"
#include "app/RegularFileReading.h"

#include "app/CalibrationFolders.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/widgets/Prompter.h"
#include "calibration/RadiometricCalibrationStore.h"
#include "calibration/RadiometryHost.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace {
// The darks are taken at a fixed integration time: the automatic search aims at this peak.
constexpr unsigned DarkTargetIntensity = 40000;
// How often the wait for the acquisition looks at the latest spectrum.
constexpr int SpectrumPollMs = 200;
// Beyond the acquisition's own time: start-up, transfer and processing of the spectrum.
constexpr int AcquisitionMarginMs = 10000;
}

NewRadiaFileWidget::NewRadiaFileWidget(SessionSpectrometers &spectrometers, RadiometryHost *host, QWidget *parent)
    : QWidget(parent), host(host),
      spectrometers(spectrometers)
{
    buildWidgets();
    connect(deuteriumBrightButton, &QPushButton::clicked, this, &NewRadiaFileWidget::Collect);
    connect(deuteriumDarkButton, &QPushButton::clicked, this, &NewRadiaFileWidget::Collect);
    connect(tungstenBrightButton, &QPushButton::clicked, this, &NewRadiaFileWidget::Collect);
    connect(tungstenDarkButton, &QPushButton::clicked, this, &NewRadiaFileWidget::Collect);
    connect(deuteriumImportButton, &QPushButton::clicked, this, &NewRadiaFileWidget::ImportFile);
    connect(tungstenImportButton, &QPushButton::clicked, this, &NewRadiaFileWidget::ImportFile);
    connect(calibrateButton, &QPushButton::clicked, this, &NewRadiaFileWidget::Calibration);
    connect(deleteButton, &QPushButton::clicked, this, &NewRadiaFileWidget::dealCalibration);
    connect(importButton, &QPushButton::clicked, this, &NewRadiaFileWidget::importCalibration);
    connect(deuteriumGroup, &QGroupBox::toggled, this, &NewRadiaFileWidget::storeLampStates);
    connect(tungstenGroup, &QGroupBox::toggled, this, &NewRadiaFileWidget::storeLampStates);

    ConfigManager *settings = ConfigManager::getInstance();
    bool deuterium = false;
    bool tungsten = false;
    // Both flags are read before either box is set, because the toggled connections above are
    // already live and a checkable QGroupBox starts checked. With false and false stored, the
    // first setChecked makes storeLampStates write false and true, the second false and false, so
    // the stored pair ends as it was read.
    settings->getDeuteriumTungstenEnable(&deuterium, &tungsten);
    deuteriumGroup->setChecked(deuterium);
    tungstenGroup->setChecked(tungsten);
    deuteriumPathEdit->setText(settings->getDeuteriumPath());
    tungstenPathEdit->setText(settings->getTungstenPath());
    refreshCalibrationList();
}

NewRadiaFileWidget::~NewRadiaFileWidget() = default;

void NewRadiaFileWidget::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);

    // edit and button are references to the widget's own pointers, so one lambda fills the fields
    // of both lamps.
    auto pathRow = [](QWidget *group, QLineEdit *&edit, QPushButton *&button) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("文件路径:"), group));
        edit = new QLineEdit(group);
        row->addWidget(edit);
        button = new QPushButton(tr("导入标定文件"), group);
        row->addWidget(button);
        return row;
    };

    deuteriumGroup = new QGroupBox(tr("标准光源(一)[氘灯]"), this);
    // An unticked QGroupBox disables its children, so a lamp's acquisition and import buttons work
    // only while the lamp is selected.
    deuteriumGroup->setCheckable(true);
    auto *deuteriumLayout = new QVBoxLayout(deuteriumGroup);
    auto *deuteriumButtons = new QHBoxLayout;
    deuteriumBrightButton = new QPushButton(tr("氘灯明光谱"), deuteriumGroup);
    deuteriumDarkButton = new QPushButton(tr("暗光谱"), deuteriumGroup);
    deuteriumButtons->addWidget(deuteriumBrightButton);
    deuteriumButtons->addWidget(deuteriumDarkButton);
    deuteriumLayout->addLayout(deuteriumButtons);
    deuteriumLayout->addLayout(pathRow(deuteriumGroup, deuteriumPathEdit, deuteriumImportButton));

    tungstenGroup = new QGroupBox(tr("标准光源(二)[钨灯]"), this);
    tungstenGroup->setCheckable(true);
    auto *tungstenLayout = new QVBoxLayout(tungstenGroup);
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(new QLabel(tr("明光谱延时"), tungstenGroup));
    delaySpin = new QSpinBox(tungstenGroup);
    // Whole minutes; Collect treats 0 as no delay and then starts no worker thread.
    delaySpin->setRange(0, 99);
    delaySpin->setValue(0);
    delayRow->addWidget(delaySpin);
    delayRow->addWidget(new QLabel(QStringLiteral("min"), tungstenGroup));
    tungstenLayout->addLayout(delayRow);
    tungstenStatusLabel = new QLabel(tr("未采集"), tungstenGroup);
    tungstenLayout->addWidget(tungstenStatusLabel);
    auto *tungstenButtons = new QHBoxLayout;
    tungstenBrightButton = new QPushButton(tr("钨灯明光谱"), tungstenGroup);
    tungstenDarkButton = new QPushButton(tr("暗光谱"), tungstenGroup);
    tungstenButtons->addWidget(tungstenBrightButton);
    tungstenButtons->addWidget(tungstenDarkButton);
    tungstenLayout->addLayout(tungstenButtons);
    tungstenLayout->addLayout(pathRow(tungstenGroup, tungstenPathEdit, tungstenImportButton));

    auto *areaGroup = new QGroupBox(tr("采光面积"), this);
    auto *areaLayout = new QHBoxLayout(areaGroup);
    areaLayout->addWidget(new QLabel(tr("采光面积:"), areaGroup));
    areaEdit = new QLineEdit(QStringLiteral("1"), areaGroup);
    areaLayout->addWidget(areaEdit);
    areaLayout->addWidget(new QLabel(QStringLiteral("mm^2"), areaGroup));

    calibrateButton = new QPushButton(tr("校准并生成文件"), this);

    auto *fileGroup = new QGroupBox(this);
    auto *fileLayout = new QVBoxLayout(fileGroup);
    auto *listRow = new QHBoxLayout;
    statusLabel = new QLabel(tr("当前校准文件未导入"), fileGroup);
    calibrationCombo = new QComboBox(fileGroup);
    listRow->addWidget(statusLabel);
    listRow->addWidget(calibrationCombo, 1);
    fileLayout->addLayout(listRow);
    auto *fileButtons = new QHBoxLayout;
    deleteButton = new QPushButton(tr("删除当前校准文件"), fileGroup);
    importButton = new QPushButton(tr("导入校准文件"), fileGroup);
    fileButtons->addWidget(deleteButton);
    fileButtons->addWidget(importButton);
    fileLayout->addLayout(fileButtons);

    layout->addWidget(deuteriumGroup);
    layout->addWidget(tungstenGroup);
    layout->addWidget(areaGroup);
    layout->addWidget(calibrateButton);
    layout->addWidget(fileGroup);
}

void NewRadiaFileWidget::storeLampStates()
{
    ConfigManager::getInstance()->setDeuteriumTungstenEnable(deuteriumGroup->isChecked(), tungstenGroup->isChecked());
}

// ---- lamp file ------------------------------------------------------------------------------------

void NewRadiaFileWidget::ImportFile()
{
    // The sender decides the lamp: any caller but the deuterium button counts as tungsten. Only
    // the path is stored here; the file itself is read when Calibration runs.
    const bool deuterium = sender() == deuteriumImportButton;
    ConfigManager *settings = ConfigManager::getInstance();
    const QString path = Prompter::instance()->getOpenFileName(
        this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::CalibrationFiles),
        QStringLiteral("TXT FILE(*.txt);;CSV File(*.csv) ;;MAP File(*.map);;CAL File(*.cal)"));
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::CalibrationFiles, path);
    if (deuterium) {
        deuteriumPathEdit->setText(path);
        settings->setDeuteriumPath(path);
    } else {
        tungstenPathEdit->setText(path);
        settings->setTungstenPath(path);
    }
}

bool NewRadiaFileWidget::readLampDataFile(const QString &path, QVector<double> &lampWavelengths,
                                          QVector<double> &lampValues)
{
    return LampCalibrationFile::readLampDataFile(path, lampWavelengths, lampValues);
}

// Moves the lamp values from the lamp's own grid to the member wavelengths, so
// prepareSpliceSegments must have filled that member first. lampWavelengths is overwritten last
// because the interpolation still reads the old grid from it.
void NewRadiaFileWidget::interpolateLampData(QVector<double> &lampWavelengths, QVector<double> &lampValues)
{
    lampValues = LampCalibrationFile::interpolateLampData(lampWavelengths, lampValues, wavelengths);
    lampWavelengths = wavelengths;
}

// ---- acquisition ------------------------------------------------------------------------------------

void NewRadiaFileWidget::runBrightDelay(int minutes)
{
    // Collect calls this on a worker thread, while a label may be changed only on the GUI thread.
    // The text is therefore queued to the label's thread, and the QPointer is tested again there
    // because the label may be gone when the call is delivered.
    QPointer<QLabel> label = tungstenStatusLabel;
    countdown.run(minutes, [label](int remaining) {
        const QString text = tr("延时中") + LampCalibrationFile::remainingText(remaining);
        QMetaObject::invokeMethod(
            label.data(), [label, text] {
                if (label)
                    label->setText(text);
            },
            Qt::QueuedConnection);
    });
}

bool NewRadiaFileWidget::acquire(QVector<double> &spectrum)
{
    QPointer<NewRadiaFileWidget> self(this);
    // Emptying the latest spectrum first lets the loop take any non-empty one as new; otherwise
    // its first look could return the previous acquisition. The caller must have made sure that
    // host is set.
    host->clearLatestSpectrum();
    host->singleCollect();
    // The wait ends: a refused or lost acquisition never delivers a spectrum.
    const qint64 limitMs = qint64(host->expectedAcquisitionMs()) + FixedWaits::ms(AcquisitionMarginMs);
    // With an expected 2000 ms and a margin that comes to 10000 ms, the loop gives up at its first
    // look after more than 12000 ms.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // waitProcessingEvents lets other events run, and one of them may delete this widget, so
        // the pointer is tested before each look at host.
        if (!self)
            return false;
        spectrum = host->latestSpectrum();
        if (!spectrum.isEmpty())
            return true;
        // Tested after the spectrum, so one that arrived during the last pause is still accepted
        // even when the limit has passed.
        if (clock.elapsed() > limitMs)
            return false;
        waitProcessingEvents(FixedWaits::ms(SpectrumPollMs));
    }
}

void NewRadiaFileWidget::Collect()
{
    // The clicked button is kept because it decides three things below: the delay, the integration
    // setting and the member that receives the spectrum.
    QObject *button = sender();
    Prompter *prompter = Prompter::instance();
    if (!host) {
        prompter->warning(this, tr("辐射测量"), tr("光谱采集超时"));
        return;
    }
    // laserSetOff is asked only in Raman mode, and there the acquisition goes on only when it
    // returns true.
    if (host->runningMode() == RUNNING_MODE_RAMAN && !host->laserSetOff()) {
        prompter->information(this, tr("提示"), tr("拉曼模式请先将激光器调整为关闭模式"));
        return;
    }
    QPointer<NewRadiaFileWidget> self(this);
    if (button == tungstenBrightButton) {
        const int minutes = delaySpin->value();
        if (minutes > 0) {
            // The nested loop below keeps delivering events during the countdown; a disabled
            // widget cannot be clicked into a second acquisition meanwhile.
            setEnabled(false);
            QEventLoop loop;
            QThread *worker = QThread::create([this, minutes] { runBrightDelay(minutes); });
            // Connected before the start, or a very short run could finish unnoticed and leave the
            // loop waiting.
            connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
            worker->start();
            loop.exec();
            // finished is emitted just before the thread really ends, and a QThread must not be
            // destroyed while it runs, hence the wait before the delete.
            worker->wait();
            delete worker;
            if (!self)
                return;
            setEnabled(true);
        }
        // Removes the last countdown text or the message of an earlier acquisition; after a
        // time-out the label stays empty.
        tungstenStatusLabel->clear();
    }
    const bool dark = button == deuteriumDarkButton || button == tungstenDarkButton;
    if (dark)
        host->setAutoIntegration(false, DarkTargetIntensity);
    QVector<double> spectrum;
    const bool arrived = acquire(spectrum);
    if (!self)
        return;
    // Put back before the time-out is handled, so a dark that never arrived does not leave
    // automatic integration off. The values come from the configuration, not from what host used
    // before the click.
    if (dark) {
        unsigned target = 0;
        const bool on = ConfigManager::getInstance()->getAutoIntegralTime(&target);
        host->setAutoIntegration(on, target);
    }
    if (!arrived) {
        prompter->warning(this, tr("辐射测量"), tr("光谱采集超时"));
        return;
    }
    // Each spectrum stays until its own button succeeds again, so bright and dark can be taken in
    // either order.
    if (button == deuteriumBrightButton) {
        deuteriumBright = spectrum;
    } else if (button == deuteriumDarkButton) {
        deuteriumDark = spectrum;
    } else if (button == tungstenBrightButton) {
        tungstenBright = spectrum;
        tungstenStatusLabel->setText(tr("采集完成"));
    } else if (button == tungstenDarkButton) {
        tungstenDark = spectrum;
    }
}

// ---- generation ----------------------------------------------------------------------------------------

bool NewRadiaFileWidget::prepareSpliceSegments()
{
    // The segment data are rebuilt from the devices and settings of this moment. Both lists are
    // emptied first because the code below only appends to them; on the refusal further down they
    // stay empty.
    const QStringList listed = host ? host->listedDevices() : QStringList();
    deviceCount = listed.size();
    segmentTimes.clear();
    spliceRanges.clear();
    wavelengths = host ? host->latestWavelengths() : QVector<double>();
    ConfigManager *settings = ConfigManager::getInstance();
    auto timeOf = [settings](const QString &key) {
        return LampCalibrationFile::segmentTime(settings->getUsIntegration(key),
                                                settings->getSubsectionIntegralState(key),
                                                settings->getMaximumTimeSlice(key));
    };
    // Working independently, the latest spectrum is the selected spectrometer's alone.
    if (deviceCount < 2 || settings->getSpecParallelMode() == SyncIndependent) {
        // One segment covers the whole spectrum: the full wavelength axis as its range and the
        // selected device's time. Both lists get exactly one entry even without a host, when the
        // range is empty.
        spliceRanges << wavelengths;
        segmentTimes << timeOf(host ? host->selectedDevice() : QString());
        return true;
    }
    if (!spectrometers.connections().hasSynchronisedSet()) {
        // Several spectrometers but no spliced set: the spectrum cannot be cut into segments.
        Prompter::instance()->warning(this, tr("警告"), tr("生成失败,拼接点修改后,请重新测量。"));
        return false;
    }
    // One time is added per listed device in list order, so three devices give three times, while
    // the ranges keep the order of the synchronised set. Both lists go side by side to the
    // computation and must describe the same segments in the same order.
    spliceRanges = spectrometers.connections().synchronisedRanges();
    for (const QString &key : listed)
        segmentTimes << timeOf(key);
    return true;
}

// The first parameter is unused: lampValues are expected on the pixel grid already. The segment
// lists come from prepareSpliceSegments, which therefore has to run first.
bool NewRadiaFileWidget::computeRadiometricCoefficients(const QVector<double> &, const QVector<double> &dark,
                                                        const QVector<double> &bright,
                                                        const QVector<double> &lampValues)
{
    // Smoothing is left out only when a host reports Raman mode; without a host it is on.
    const bool smooth = !host || host->runningMode() != RUNNING_MODE_RAMAN;
    QVector<double> computed;
    const LampCalibrationFile::Outcome outcome = LampCalibrationFile::computeRadiometricCoefficients(
        lampValues, dark, bright, spliceRanges, segmentTimes, smooth, computed);
    if (outcome != LampCalibrationFile::Computed) {
        Prompter::instance()->warning(this, tr("警告"), tr("生成失败,拼接点修改后,请重新测量。"));
        return false;
    }
    // Assigned only after success, so a failed computation leaves the earlier coefficients in
    // place.
    coefficients = computed;
    return true;
}

void NewRadiaFileWidget::Calibration()
{
    // Comes first because the interpolation and the size check before saving use the wavelengths
    // it takes from the host.
    if (!prepareSpliceSegments())
        return;
    Prompter *prompter = Prompter::instance();
    const bool deuterium = deuteriumGroup->isChecked();
    const bool tungsten = tungstenGroup->isChecked();
    if (!deuterium && !tungsten) {
        prompter->information(this, tr("提示"), tr("请勾选要校准的光源"));
        return;
    }
    // Past this test exactly one lamp is ticked, so deuterium alone picks the spectra, the path
    // and the message.
    if (deuterium && tungsten)
        return;
    const QVector<double> &bright = deuterium ? deuteriumBright : tungstenBright;
    const QVector<double> &dark = deuterium ? deuteriumDark : tungstenDark;
    if (bright.isEmpty() || dark.isEmpty()) {
        prompter->information(this, tr("提示"), deuterium ? tr("请先采集氘灯光源") : tr("请先采集钨灯光源"));
        return;
    }
    const QString path = (deuterium ? deuteriumPathEdit : tungstenPathEdit)->text();
    if (path.isEmpty())
        return;
    QVector<double> lampWavelengths;
    QVector<double> lampValues;
    // A failed read warns but does not end the run, and empty lamp data skip the interpolation. A
    // result whose length differs from wavelengths is then turned away by
    // saveRadiometricCalibration.
    if (!readLampDataFile(path, lampWavelengths, lampValues))
        prompter->warning(this, tr("警告"), tr("标定文件不存在或路径错误"));
    else if (!lampWavelengths.isEmpty() && !lampValues.isEmpty())
        interpolateLampData(lampWavelengths, lampValues);
    // dark goes before bright; both have the same type, so swapped arguments would still compile.
    if (!computeRadiometricCoefficients(lampWavelengths, dark, bright, lampValues))
        return;
    saveRadiometricCalibration();
}

// Works on the members wavelengths and coefficients: with 2048 wavelengths, for instance, 2000
// coefficients are refused. A cancelled name dialog ends without a message.
void NewRadiaFileWidget::saveRadiometricCalibration()
{
    Prompter *prompter = Prompter::instance();
    // A file of fewer coefficients than pixels (or none, without lamp data) would replace a
    // calibration with a broken one: it is refused before anything is asked or written.
    if (wavelengths.isEmpty() || wavelengths.size() != coefficients.size()) {
        prompter->warning(this, tr("失败"), tr("辐射标准文件生成失败！"));
        return;
    }
    const QString dir = radiometricCalibrationDir();
    QString name;
    for (;;) {
        bool ok = false;
        name = prompter->getText(nullptr, tr("更改名称"), tr("输入新名称："), QStringLiteral("FileName"), &ok);
        if (!ok)
            return;
        // The name is tested as typed and as it will stand on disk: lamp is tried as lamp and as
        // lamp.txt. A rejected name is asked for again until one fits or the dialog is cancelled.
        if (RadiometricCalibrationStore::isAcceptableName(name, dir)
            && RadiometricCalibrationStore::isAcceptableName(name + ".txt", dir))
            break;
        prompter->information(this, tr("问题"), tr("名称不合法"));
    }
    QDir().mkpath(dir);
    const QByteArray text = LampCalibrationFile::fileText(areaEdit->text(), wavelengths, coefficients);
    // dir and name are joined without a separator, so radiometricCalibrationDir has to return a
    // path ending in one.
    if (!LampCalibrationFile::write(dir + name + ".txt", text)) {
        prompter->warning(this, tr("失败"), tr("辐射标准文件生成失败！"));
        return;
    }
    prompter->information(this, tr("成功"), tr("辐射标准文件已生成！"));
    refreshCalibrationList();
}

// ---- the list of calibration files ------------------------------------------------------------------

void NewRadiaFileWidget::refreshCalibrationList()
{
    // The combo box and the map must stay in step, since deleting and importing look up the path
    // under the shown name.
    calibrationCombo->clear();
    calibrationFiles.clear();
    const QString dir = radiometricCalibrationDir();
    for (const QString &name : LampCalibrationFile::listCalibrationFiles(dir)) {
        qDebug().noquote() << name << dir;
        calibrationFiles.insert(name, dir + name);
        calibrationCombo->addItem(name);
    }
}

void NewRadiaFileWidget::dealCalibration()
{
    const QString name = calibrationCombo->currentText();
    const QString path = calibrationFiles.value(name);
    const QFileInfo file(path);
    // A file that has already gone only leaves the list. isSymLink is asked too because exists
    // follows a link and is false for one whose target is missing, which still has to be removed.
    if (!path.isEmpty() && (file.exists() || file.isSymLink()) && !QFile::remove(path)) {
        Prompter::instance()->warning(this, tr("删除当前校准文件"), tr("删除校准文件失败"));
        return;
    }
    // With an empty combo box the index is -1 and removeItem does nothing. name was read earlier
    // because removing the item changes the current text.
    calibrationCombo->removeItem(calibrationCombo->currentIndex());
    calibrationFiles.remove(name);
}

void NewRadiaFileWidget::importCalibration()
{
    const QString name = calibrationCombo->currentText();
    const QString path = calibrationFiles.value(name);
    // Opened to find out whether path is a readable regular file: host receives the path, not this
    // handle. The tests run from left to right, so host imports only after the opening succeeded.
    QFile file(path);
    // The whole path is one file name, commas included.
    if (path.isEmpty() || !openRegularFile(file, QIODevice::ReadOnly) || !host || !host->importCalibrationFile(path)) {
        statusLabel->setText(tr("导入失败 原因：未生成校准文件"));
        return;
    }
    statusLabel->setText(tr("校准文件导入成功:") + name);
    file.close();
    Q_EMIT CalibrationImported();
    // fromUtf8 decodes the superscript two of the unit. The label is set after directly connected
    // slots of the signal have run.
    host->setPlotYLabel(QString::fromUtf8("W/m²-sr-nm"));
}
