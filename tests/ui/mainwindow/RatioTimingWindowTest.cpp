// The ratio modes in the window on the simulated spectrometer, with references taken at other
// integration times than the sample: the dark behind the shutter at 10 ms, the white and the sample
// (the same lamp, nothing in the path) at 50 ms. The ratio is normalised by the white's own time,
// so the sample reads 100 % (0 A) at every pixel; a dark of another time than the frame is told
// once, and told again once when the integration time is changed after the references.
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/widgets/Toast.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include "MainWindowProbe.h"

namespace {

constexpr int Pixels = 256;
// The detector: a dark of 800 counts growing by 2 counts per millisecond, and a broad lamp over
// every pixel (some 60 to 150 counts per millisecond).
constexpr double DarkLevel = 800.0;
constexpr double DarkSlope = 2.0;

struct RatioCase
{
    const char *name;
    int mode;
    bool absorbance;                      // "吸光度" ticked on the operate panel
    QVector<double> ReferenceSlots::*dark; // the mode's dark slot
    QVector<double> ReferenceSlots::*white;
    double expected;  // percent, or absorbance
    double tolerance; // a few noise widths of two frames of some 3,000 counts
};

QStringList toldTexts()
{
    QStringList texts;
    for (Toast *t : TestSupport::liveWidgets<Toast>())
        texts << t->label()->text();
    return texts;
}

void dropToasts()
{
    for (Toast *t : TestSupport::liveWidgets<Toast>())
        delete t;
}

// The notices about a dark of another integration time or averages among the tips.
int mismatchNotices(const QStringList &texts, QStringList *seen)
{
    int count = 0;
    for (const QString &text : texts) {
        for (const QString &line : text.split('\n')) {
            if (line.contains(QString::fromUtf8("不一致"))) {
                ++count;
                *seen << line;
            }
        }
    }
    return count;
}

class RatioTimingWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        ZelSimDeviceScript device;
        device.pixelCount = Pixels;
        device.wavelengthPolynomial = {400.0, 1.4};
        device.darkLevel = DarkLevel;
        device.darkSlope = DarkSlope;
        device.noiseSigma = 2.0;
        device.seed = 110;
        device.peaks = {{560.0, 150.0, 150.0}};
        device.shutterOutput = "GPIO/1";
        sdk->attachUsbDevice(0, device);
    }

    bool idle() const
    {
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE && !panel->session().acquisitionRunning() &&
               window->action("singleCollectAct")->isEnabled();
    }

    // One single acquisition of the window; the tips it showed.
    QStringList single()
    {
        dropToasts();
        const int before = commits;
        window->singleCollect();
        EXPECT_TRUE(waitFor([&] { return commits > before && idle(); }));
        QCoreApplication::processEvents();
        return toldTexts();
    }

    // The integration time typed in milliseconds, as the operator does.
    void setTimeMs(int ms)
    {
        auto *unit = childNamed<NoWheelComboBox>(*panel, "integrationUnitCombo");
        unit->setCurrentIndex(unit->findText("ms"));
        childNamed<QSpinBox>(*panel, "integrationSpin")->setValue(ms);
        ASSERT_EQ(panel->integrationTimeInForceUs(), quint64(ms) * 1000);
    }

    DevicePanel *panel = nullptr;
    int commits = 0;
};

TEST_F(RatioTimingWindowTest, ASampleEqualToItsWhiteReadsFullTransmissionWhateverTheDarksTime)
{
    const RatioCase cases[] = {
        {"transmittance", RUNNING_MODE_TRANSMISSION, false, &ReferenceSlots::transDark, &ReferenceSlots::transWhite, 100.0, 0.5},
        {"reflectance", RUNNING_MODE_REFLECTION, false, &ReferenceSlots::reflexDark, &ReferenceSlots::reflexWhite, 100.0, 0.5},
        {"absorbance", RUNNING_MODE_ABSORBANCE, true, &ReferenceSlots::absorbDark, &ReferenceSlots::absorbWhite, 0.0, 0.002},
    };
    for (const RatioCase &c : cases) {
        SCOPED_TRACE(c.name);
        store->setRunningMode(c.mode);
        open();
        panel = panelsOf(window).devicePanel;
        commits = 0;
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && idle(); }));
        MainWindowProbe(window).workbenchState().setRunningMode(RUNNING_MODE(c.mode));
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
        panelsOf(window).operatePanel->findChild<QRadioButton *>(c.absorbance ? "absorbanceRadio" : "transmittanceRadio")->setChecked(true);
        childNamed<NoWheelComboBox>(*panel, "shutterCombo")->setCurrentIndex(ShutterGpio1);

        // The dark, read behind the closed shutter at 10 ms: the detector's dark alone.
        setTimeMs(10);
        window->signalDarkCollect();
        ASSERT_TRUE(waitFor([&] { return (panel->referenceSpectra().*c.dark).size() == Pixels && idle(); }));
        const ReferenceSlots &refs = panel->referenceSpectra();
        EXPECT_EQ(refs.timingOf(c.mode + 1).integrationUs, 10000u);
        double darkMean = 0.0;
        for (double v : refs.*c.dark)
            darkMean += v / Pixels;
        EXPECT_NEAR(darkMean, DarkLevel + DarkSlope * 10, 1.0);

        // The white at 50 ms, stored from its frame; then the sample, the same lamp again.
        setTimeMs(50);
        QStringList notices;
        int told = mismatchNotices(single(), &notices);
        window->lightCollect();
        ASSERT_TRUE(waitFor([&] { return (panel->referenceSpectra().*c.white).size() == Pixels && idle(); }));
        EXPECT_EQ(refs.timingOf(c.mode + 2).integrationUs, 50000u);
        told += mismatchNotices(single(), &notices);
        const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
        ASSERT_EQ(a.processedSpectra.size(), Pixels);
        double worst = 0.0;
        for (int i = 0; i < Pixels; ++i)
            worst = std::max(worst, std::abs(a.processedSpectra[i] - c.expected));
        EXPECT_LE(worst, c.tolerance) << "first pixel " << a.processedSpectra[0] << ", last " << a.processedSpectra[Pixels - 1];
        // The dark of 10 ms against frames of 50 ms: told once, naming both times.
        ASSERT_EQ(told, 1) << notices.join(" | ").toStdString();
        EXPECT_TRUE(notices[0].contains("10 ms") && notices[0].contains("50 ms")) << notices[0].toStdString();

        // The integration time changed after the references: told once more, with the new time.
        setTimeMs(80);
        notices.clear();
        told = mismatchNotices(single(), &notices);
        told += mismatchNotices(single(), &notices);
        ASSERT_EQ(told, 1) << notices.join(" | ").toStdString();
        EXPECT_TRUE(notices[0].contains("10 ms") && notices[0].contains("80 ms")) << notices[0].toStdString();

        dropToasts();
        MainWindow::resetInstance();
        window = nullptr;
    }
}

} // namespace
