/*
 * Takes the light calibration through three steps that depend on each other. importFunc() reads
 * the standard spectrum, acquireBright() measures the source and keeps the pixel wavelengths with
 * it, and okFunc() combines both into one factor per pixel. Before calculating, okFunc() loads the
 * device's dark model, because the factors are written together with it. The steps share the
 * member vectors, and each later step refuses with a message when an earlier one has left nothing
 * to use.
 */
#include "ui/calibration/LightCalibrateDialog.h"
#include "app/FileDialogFolders.h"
#include "app/RegularFileReading.h"

#include "acquisition/DarkCalibrationFile.h"
#include "app/FixedWaits.h"
#include "calibration/LightCalibrationHost.h"
#include "ui/widgets/Prompter.h"
#include "app/WaitProcessingEvents.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

LightCalibrateDialog::LightCalibrateDialog(LightCalibrationHost &host, QWidget *parent)
    : QDialog(parent), host(host)
{
    setWindowTitle(tr("明光谱校正"));
    timeEdit = new QLineEdit(this);
    timeEdit->setObjectName("lightCalibrateTimeEdit");
    progressBar = new QProgressBar(this);
    QSizePolicy keepPlace = progressBar->sizePolicy();
    // A hidden widget normally gives up its space in the layout; this keeps the row's height
    // although the bar is hidden below.
    keepPlace.setRetainSizeWhenHidden(true);
    progressBar->setSizePolicy(keepPlace);
    progressBar->hide();
    importButton = new QPushButton(tr("导入标准光谱数据"), this);
    acquireButton = new QPushButton(tr("采集标准明"), this);
    okButton = new QPushButton(tr("确定校准"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    importButton->setObjectName("lightCalibrateImportButton");
    acquireButton->setObjectName("lightCalibrateAcquireButton");
    okButton->setObjectName("lightCalibrateOkButton");
    cancelButton->setObjectName("lightCalibrateCancelButton");
    // Return after typing the time must not open a file dialog or start an acquisition.
    for (QPushButton *button : {importButton, acquireButton, okButton, cancelButton})
        button->setAutoDefault(false);

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(150);
    timeRow->addWidget(new QLabel(tr("标准光谱数据对应积分时间(ms):"), this));
    timeRow->addWidget(timeEdit);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(60);
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->addWidget(importButton);
    buttons->addWidget(acquireButton);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addLayout(timeRow);
    layout->addWidget(progressBar);
    layout->addLayout(buttons);

    connect(importButton, &QPushButton::clicked, this, &LightCalibrateDialog::importFunc);
    connect(acquireButton, &QPushButton::clicked, this, &LightCalibrateDialog::acquireBright);
    connect(okButton, &QPushButton::clicked, this, &LightCalibrateDialog::okFunc);
    connect(cancelButton, &QPushButton::clicked, this, &LightCalibrateDialog::reject);
}

void LightCalibrateDialog::importFunc()
{
    standardX.clear();
    standardY.clear();
    QString filter;
    const QStringList files = Prompter::instance()->getOpenFileNamesAndFilter(
        nullptr, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::CalibrationFiles), QStringLiteral("CSV File(*csv);; TXT File(*.txt);;"),
        &filter);
    if (files.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::CalibrationFiles, files.first());
    // The chosen filter decides, not the file's extension. The test is case-sensitive and matches
    // the capitals in the filter labels, so those labels and this line must change together.
    if (!filter.contains("TXT") && !filter.contains("CSV"))
        return;
    QFile file(files.first());
    if (!openRegularFile(file, QIODevice::ReadOnly)) {
        qDebug() << "Can't open the file";
        return;
    }
    while (!file.atEnd())
        parseStandardLine(QString::fromUtf8(file.readLine()), standardX, standardY);
    // Only a non-empty set with one value per wavelength counts as imported; the flag set here is
    // what opens the way to acquireBright() and okFunc().
    if (!standardX.isEmpty() && standardX.size() == standardY.size()) {
        Prompter::instance()->information(this, tr("成功"), tr("数据导入成功"));
        standardImported = true;
    }
}

void LightCalibrateDialog::acquireBright()
{
    Prompter *prompter = Prompter::instance();
    bool ok = false;
    // Text that is not a whole number, or is negative, clears ok. The limit below widens to 64
    // bits before multiplying, since a 32-bit product would wrap round: 4294967 ms gives
    // 4294967000 us and passes, 4294968 ms is refused.
    const uint timeMs = timeEdit->text().toUInt(&ok, 10);
    // The device takes its integration time in 32-bit microseconds.
    if (!ok || timeMs == 0 || quint64(timeMs) * 1000 > std::numeric_limits<uint32_t>::max()) {
        prompter->warning(this, tr("错误"), tr("请输入积分时间"));
        return;
    }
    if (!standardImported) {
        prompter->warning(this, tr("错误"), tr("请先导入标准光谱"));
        return;
    }
    // Dropped before the attempt, so after a failed acquisition okFunc() finds no bright spectrum
    // instead of using the previous one.
    bright.clear();
    // Read together with the measurement, as computePixelResponse() later pairs these wavelengths
    // with the bright values.
    wavelengths = host.wavelengths();
    // A time the device did not take measures nothing: the refusal was told where it was made.
    if (!host.setIntegrationTimeUs(uint32_t(quint64(timeMs) * 1000)))
        return;

    // The bright spectrum is the acquisition started here, never the record before it: wait for
    // it to be recorded, as long as its frames can take and some time for the read.
    const quint64 before = host.recordedAcquisitions();
    if (host.startSingleAcquisition()) {
        // The longer of the typed and the displayed time counts as one frame. With 100 ms typed,
        // 250 ms displayed and 5 averages, the wait allows 1250 ms plus the fixed allowance. An
        // average count below 1 is taken as 1.
        const qint64 frameMs = std::max<qint64>(timeMs, host.displayedIntegrationMs());
        const qint64 ceiling = frameMs * std::max(1, host.averageCount()) + FixedWaits::ms(2000);
        QElapsedTimer clock;
        clock.start();
        // Waits in slices of at most 50 ms, so a new record is noticed soon after it arrives. The
        // last slice shrinks to the time left: 20 ms before the ceiling it asks for 20, not 50.
        while (host.recordedAcquisitions() == before && clock.elapsed() < ceiling)
            waitProcessingEvents(int(std::min<qint64>(50, ceiling - clock.elapsed())));
        // The counter is compared again because the loop also ends on time-out; in that case
        // bright stays empty and the error below is shown.
        if (host.recordedAcquisitions() != before)
            bright = host.lastRawIntensities();
    }
    // The measurement is accepted only with as many values as the standard spectrum has; otherwise
    // it is dropped, so a later confirmation cannot use it.
    if (!bright.isEmpty() && bright.size() == standardY.size()) {
        prompter->warning(this, tr("成功"), tr("数据采集成功"));
    } else {
        prompter->warning(this, tr("错误"), tr("请先重新采集"));
        bright.clear();
    }
}

bool LightCalibrateDialog::loadDarkModel()
{
    Prompter *prompter = Prompter::instance();
    // Only a complete model with the host's pixel count returns true. An incomplete model and one
    // with another count both leave the switch and share the mismatch message, which asks for a
    // new dark calibration.
    switch (readDarkModel(darkCalibrationPath(host.deviceKey()), &darkModel)) {
    case DarkModelRead::Missing:
        prompter->warning(this, tr("问题"), tr("请先进行暗光谱校正。"));
        return false;
    case DarkModelRead::Unreadable:
        qWarning() << "the dark-noise calibration cannot be read:" << darkCalibrationPath(host.deviceKey());
        return false;
    case DarkModelRead::Incomplete:
        break;
    case DarkModelRead::Read:
        // Factors are made for the device's pixels: the model must have as many.
        if (darkModel.pixelCount == host.pixelCount())
            return true;
        break;
    }
    prompter->warning(this, tr("错误"), tr("校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。"));
    return false;
}

bool LightCalibrateDialog::computePixelResponse(QVector<double> &factors, int integrationTimeMs)
{
    Prompter *prompter = Prompter::instance();
    if (integrationTimeMs == 0) {
        prompter->information(this, tr("错误"), tr("请输入积分时间"));
        return false;
    }
    if (bright.isEmpty()) {
        prompter->information(this, tr("错误"), tr("请重新导入参数"));
        return false;
    }
    // The result must hold exactly one factor per pixel. The test for n < 1 is needed as well:
    // with 0 pixels an empty result would have the matching size 0 and pass as a success.
    const int n = host.pixelCount();
    factors = pixelResponseFactors(wavelengths, bright, standardX, standardY, n);
    if (n < 1 || factors.size() != n) {
        prompter->information(this, tr("失败"), tr("相邻像元相应校准失败"));
        return false;
    }
    prompter->information(this, tr("确定"), tr("相邻像元相应校准成功"));
    return true;
}

void LightCalibrateDialog::okFunc()
{
    Prompter *prompter = Prompter::instance();
    if (!standardImported) {
        prompter->warning(nullptr, tr("错误"), tr("请导入光谱数据"));
        return;
    }
    if (bright.isEmpty()) {
        prompter->warning(nullptr, tr("错误"), tr("请采集标准明光谱"));
        return;
    }
    // Must come before the writing below, which takes slope, offset and rSquared from the model
    // loaded here.
    if (!loadDarkModel())
        return;
    QVector<double> factors;
    // toInt() gives 0 for an empty or non-numeric field, and computePixelResponse() refuses 0 with
    // its own message.
    if (!computePixelResponse(factors, timeEdit->text().toInt()))
        return;
    QString why;
    // The writer takes a folder rather than a file name, so the folder is derived from the path
    // the dark model was read from.
    const QString folder = QFileInfo(darkCalibrationPath(host.deviceKey())).absolutePath();
    // Both counts were checked against the host at different moments, so they are compared with
    // each other before writing: 2048 factors beside a model of 1024 pixels would never reach the
    // writer. The dark values go back as they were read; only the factors are new.
    if (factors.size() != darkModel.pixelCount
        || !writeDarkCalibrationTo(folder, darkModel.slope, darkModel.offset, darkModel.rSquared, factors, &why)) {
        qWarning() << "the light calibration was not written:" << why;
        prompter->warning(nullptr, tr("明光谱校正"), tr("校准文件写入失败"));
        return;
    }
    prompter->warning(nullptr, tr("成功"), tr("校准成功"));
}
