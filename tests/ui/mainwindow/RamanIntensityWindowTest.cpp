// The Raman intensity and light calibrations run from the window on the simulated spectrometer:
// a measured standard selected on the record page becomes the device's Raman calibration file,
// which the device panel's Raman processing applies to the next spectrum; a bright spectrum
// acquired through the window's single acquisition becomes the response factors of the device's
// dark-noise calibration.
#include "IntensityCalibrateDialogProbe.h"
#include "measurement/MeasurementStack.h"
#include "LightCalibrateDialogProbe.h"
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "app/CalibrationFolders.h"
#include "acquisition/CollectThread.h"
#include "acquisition/DarkCalibrationFile.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/calibration/IntensityCalibrateDialog.h"
#include "ui/calibration/LightCalibrateDialog.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "calibration/RamanIntensityCalibration.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <functional>
#include "MainWindowProbe.h"

namespace {

constexpr int kCalibrationPixels = 256;

// The scripted answers, and the calibration dialogs operated while they are shown.
class CalibrationDrivingPrompter : public ScriptedPrompter
{
public:
    int execDialog(QDialog *dialog) override
    {
        ScriptedPrompter::execDialog(dialog);
        if (auto *intensity = qobject_cast<IntensityCalibrateDialog *>(dialog))
            IntensityCalibrateDialogProbe::okButton(*intensity)->click();
        if (auto *light = qobject_cast<LightCalibrateDialog *>(dialog); light && driveLight)
            driveLight(*light);
        return dialog->result();
    }
    std::function<void(LightCalibrateDialog &)> driveLight;
};

QByteArray calibrationFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RamanIntensityWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("ycalapp");
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
        Prompter::setInstance(&driver);
        ZelSimDeviceScript device;
        device.pixelCount = kCalibrationPixels;
        device.wavelengthPolynomial = {800.0, 0.5};
        sdk->attachUsbDevice(0, device);
    }
    void TearDown() override
    {
        SimulatedSdkWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }
    MainWindow *openListed(int mode)
    {
        store->setRunningMode(mode);
        MainWindow *w = open();
        DevicePanel *panel = panelsOf(w).devicePanel;
        EXPECT_TRUE(waitFor([&] {
            return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0
                   && !panel->session().status().acquisitionRunning();
        }));
        MainWindowProbe(w).workbenchState().setRunningMode(RUNNING_MODE(mode));
        QObject::connect(panelsOf(w).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
        driver.prompts.clear();
        return w;
    }

    CalibrationDrivingPrompter driver;
    QByteArray previousAppDir;
    QString appDir;
    int commits = 0;
};

} // namespace

TEST_F(RamanIntensityWindowTest, AMeasuredStandardCalibratesTheNextRamanSpectrum)
{
    MainWindow *w = openListed(RUNNING_MODE_RAMAN);
    childNamed<QLineEdit>(*panelsOf(w).devicePanel, "laserWavelengthEdit")->setText("785");
    const QString key = panelsOf(w).devicePanel->selectedDeviceKey();
    ASSERT_FALSE(key.isEmpty());

    // The standard measured at 785 nm: its counts follow the certified curve times a response
    // that falls off at both ends, the lowest pixel at 0.
    QVector<double> nm, shifts, counts;
    for (int i = 0; i < kCalibrationPixels; ++i) {
        const double shift = 250.0 + 1700.0 * i / (kCalibrationPixels - 1);
        shifts << shift;
        nm << 1e7 / (1e7 / 785.0 - shift);
    }
    for (int i = 0; i < kCalibrationPixels; ++i)
        counts << 30000.0 * srm2241RelativeIntensity(shifts[i])
                      * (0.2 + std::exp(-std::pow((shifts[i] - 1100.0) / 600.0, 2.0)));
    const double low = *std::min_element(counts.begin(), counts.end());
    for (double &c : counts)
        c -= low;
    const QVector<double> zeros(kCalibrationPixels, 0.0);
    panelsOf(w).devicePanel->measurementStack().takeFrame(nm, zeros, counts, CollectThread::TaskSingle);
    panelsOf(w).dataSourcePanel->setCurrentItemByName("采集图谱");
    ASSERT_GE(panelsOf(w).dataSourcePanel->getCurrentIndex(), 0);
    const QVector<double> measuredShifts = panelsOf(w).dataSource->arraysOf(panelsOf(w).dataSourcePanel->getCurrentIndex()).ramanShifts;
    const QVector<double> measured = panelsOf(w).dataSource->arraysOf(panelsOf(w).dataSourcePanel->getCurrentIndex()).darkSubtractedSpectra;
    ASSERT_EQ(measured.size(), kCalibrationPixels);

    w->action("collectIntensityCalbrateAct")->trigger();
    ASSERT_FALSE(driver.prompts.isEmpty());
    EXPECT_EQ(driver.prompts.first().title, QString("拉曼Y轴校正"));
    EXPECT_EQ(driver.prompts.last().title, QString("校准完成"));
    QVector<double> factors;
    ASSERT_EQ(RamanIntensityCalibration::computeFactors(measuredShifts, measured, &factors),
              RamanIntensityCalibration::Done);
    EXPECT_EQ(calibrationFileBytes(ramanCalibrationFilePath(key)), RamanIntensityCalibration::factorText(factors));

    // The same measurement again comes out as the curve where the standard was bright enough.
    panelsOf(w).devicePanel->measurementStack().takeFrame(nm, zeros, counts, CollectThread::TaskSingle);
    const QVector<double> processed = panelsOf(w).dataSource->lastAcquisitionArrays().processedSpectra;
    const QVector<double> axis = panelsOf(w).dataSource->lastAcquisitionArrays().ramanShifts;
    ASSERT_EQ(processed.size(), kCalibrationPixels);
    const QVector<double> normalised = minMaxNormalize(measured);
    double ratio = 0.0;
    int used = 0;
    for (int i = 0; i < kCalibrationPixels; ++i) {
        if (normalised[i] < 0.25)
            continue;
        const double r = processed[i] / srm2241RelativeIntensity(axis[i]);
        if (used++ == 0)
            ratio = r;
        // 6 significant digits in the file (5e-6 relative each way), single precision in the scaling.
        EXPECT_NEAR(r, ratio, 1.2e-5 * ratio) << "pixel " << i;
    }
    EXPECT_GT(used, kCalibrationPixels / 3);
}

TEST_F(RamanIntensityWindowTest, ABrightSpectrumBecomesTheResponseFactors)
{
    MainWindow *w = openListed(0);
    const QString key = panelsOf(w).devicePanel->selectedDeviceKey();
    store->setSwitchAutobasing(true);
    QVector<double> slope, offset, r2;
    for (int i = 0; i < kCalibrationPixels; ++i) {
        slope << 0.01;
        offset << 100.0 + i;
        r2 << 0.99;
    }
    ASSERT_TRUE(writeDarkCalibrationTo(QFileInfo(darkCalibrationPath(key)).absolutePath(), slope, offset, r2));

    // The standard: one point a pixel, a quarter step below each pixel's wavelength.
    const QString standard = TestSupport::makeTempDir("lightstd") + "/standard.txt";
    {
        QFile f(standard);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < kCalibrationPixels; ++i)
            f.write(QByteArray::number(800.0 + 0.5 * i - 0.125) + " " + QByteArray::number(5000 + i) + "\n");
    }
    QVector<double> frame;
    for (int i = 0; i < kCalibrationPixels; ++i)
        frame << 2000.0 + 10.0 * i;
    QVector<double> bright;
    driver.pathAnswers = QStringList{standard};
    driver.filterAnswers = QStringList{"TXT File(*.txt)"};
    driver.driveLight = [&](LightCalibrateDialog &d) {
        LightCalibrateDialogProbe::importButton(d)->click();
        LightCalibrateDialogProbe::timeEdit(d)->setText("20");
        sdk->queueFrames(0, QVector<QVector<double>>(2, frame));
        LightCalibrateDialogProbe::acquireButton(d)->click();
        bright = d.brightSpectrum();
        LightCalibrateDialogProbe::okButton(d)->click();
    };
    ASSERT_NE(panelsOf(w).devicePanel->integrationTimeInForceUs(), 20000u);
    ASSERT_NE(sdk->deviceIntegrationTime(0), 20000u);
    w->action("collectLightCalibrateAct")->trigger();
    EXPECT_EQ(driver.prompts.first().title, QString("明光谱校正"));
    EXPECT_TRUE(driver.texts().contains("数据采集成功"));
    ASSERT_EQ(bright, panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra);
    ASSERT_EQ(bright.size(), kCalibrationPixels);
    EXPECT_EQ(driver.prompts.last().text, QString("校准成功"));

    // The calibration's time went through the device session: the device runs at it, and the
    // panel, the settings and the record it measured carry it; so does the next record.
    DevicePanel *panel = panelsOf(w).devicePanel;
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 20000u);
    EXPECT_EQ(panel->session().integration().integrationTimeUs(), 20000u);
    EXPECT_EQ(panel->integrationTimeInForceUs(), 20000u);
    EXPECT_EQ(panel->getIntegrationTimeUs(), 20000u);
    EXPECT_EQ(store->getUsIntegration(QString()), 20000u);
    EXPECT_EQ(panelsOf(w).dataSource->recordAt(0).value(RecordKey::IntgrTime).toString(), QString("20"));
    // The next record, and the background taken from it, carry the device's time too.
    sdk->queueFrames(0, QVector<QVector<double>>(2, frame));
    const int committed = commits;
    w->singleCollect();
    ASSERT_TRUE(waitFor([&] { return commits > committed && !panel->session().status().acquisitionRunning()
                                     && MainWindowProbe(w).workbenchState().collectState() == int(COLLECT_IDLE); }));
    EXPECT_EQ(panelsOf(w).dataSource->recordAt(0).value(RecordKey::IntgrTime).toString(), QString("20"));
    w->darkCollect();
    EXPECT_EQ(panel->referenceSpectra().referenceIntegrationUs, 20000u);

    int count = 0;
    QVector<double> s, o, r, factor;
    ASSERT_TRUE(loadDarkCalibrationFile(key, count, s, o, r, factor));
    EXPECT_EQ(count, kCalibrationPixels);
    EXPECT_EQ(o, offset);
    ASSERT_EQ(factor.size(), kCalibrationPixels);
    // The last pixel lies past the last standard point: it keeps 1.
    for (int i = 0; i < kCalibrationPixels; ++i) {
        const double expected = i + 1 < kCalibrationPixels ? (5000.0 + i) / bright[i] : 1.0;
        EXPECT_NEAR(factor[i], expected, 1e-5 * expected) << "pixel " << i;
    }
}

namespace {

// The light calibration on the shipped simulated scene, the window as the program opens it.
class LightCalibrationSceneTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("ylightscene");
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
        Prompter::setInstance(&driver);
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        SimulatedSdkWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    CalibrationDrivingPrompter driver;
    QByteArray previousAppDir;
    QString appDir;
    int commits = 0;
};

} // namespace

// The time a light calibration measures at goes to the device through the session: what the
// device then runs at is the time the panel shows and keeps in force, the time of the next
// record, and the time of a reference taken after it.
TEST_F(LightCalibrationSceneTest, ThePanelTheNextRecordAndTheReferencesCarryTheDevicesTime)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] {
        return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning();
    }));
    QObject::connect(panelsOf(w).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    driver.prompts.clear();
    const QString key = panel->selectedDeviceKey();
    ASSERT_FALSE(key.isEmpty());
    const int index = panel->listedDeviceKeys().indexOf(key);
    ASSERT_GE(index, 0);
    QVector<double> axis;
    ASSERT_EQ(panel->session().spectrometers().wavelengths(key, axis), 0);
    const int pixels = panel->session().spectrometers().pixelCount(key);
    ASSERT_EQ(axis.size(), pixels);

    // A dark-noise calibration of the device, and a standard of one point a pixel.
    store->setSwitchAutobasing(true);
    ASSERT_TRUE(writeDarkCalibrationTo(QFileInfo(darkCalibrationPath(key)).absolutePath(),
                                       QVector<double>(pixels, 0.01), QVector<double>(pixels, 100.0),
                                       QVector<double>(pixels, 0.99)));
    const QString standard = TestSupport::makeTempDir("lightscenestd") + "/standard.txt";
    {
        QFile f(standard);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < pixels; ++i)
            f.write(QByteArray::number(axis[i] - 0.01, 'f', 4) + " 5000\n");
    }
    driver.pathAnswers = QStringList{standard};
    driver.filterAnswers = QStringList{"TXT File(*.txt)"};
    driver.driveLight = [&](LightCalibrateDialog &d) {
        LightCalibrateDialogProbe::importButton(d)->click();
        LightCalibrateDialogProbe::timeEdit(d)->setText("30");
        LightCalibrateDialogProbe::acquireButton(d)->click();
        LightCalibrateDialogProbe::okButton(d)->click();
    };
    ASSERT_NE(sdk->deviceIntegrationTime(index), 30000u);
    w->action("collectLightCalibrateAct")->trigger();
    EXPECT_EQ(driver.prompts.first().title, QString("明光谱校正"));
    EXPECT_TRUE(driver.texts().contains("数据采集成功")) << driver.texts().join(" | ").toStdString();

    // What the device runs at now, and every place that shows or carries the time.
    const quint64 deviceUs = sdk->deviceIntegrationTime(index);
    EXPECT_EQ(deviceUs, 30000u);
    EXPECT_EQ(panel->session().integration().integrationTimeUs(), deviceUs);
    EXPECT_EQ(panel->integrationTimeInForceUs(), deviceUs);
    EXPECT_EQ(panel->getIntegrationTimeUs(), deviceUs);
    EXPECT_EQ(store->getUsIntegration(QString()), deviceUs);

    const int committed = commits;
    w->singleCollect();
    ASSERT_TRUE(waitFor([&] { return commits > committed && !panel->session().status().acquisitionRunning()
                                     && MainWindowProbe(w).workbenchState().collectState() == int(COLLECT_IDLE); }));
    EXPECT_EQ(panelsOf(w).dataSource->recordAt(0).value(RecordKey::IntgrTime).toString(),
              QString::number(deviceUs / 1000));
    w->darkCollect();
    EXPECT_EQ(panel->referenceSpectra().referenceIntegrationUs, deviceUs);
}
