// The ratio modes in the window on the default simulated scene as shipped (two spectrometers
// listed, the first selected), with references taken at other integration times than the sample:
// the dark behind the scene's shutter at 10 ms, the white (the lamp, nothing in the path) at 50 ms,
// and the sample, the same lamp again, at 30, 50 and 80 ms. Every ratio is normalised by the
// times the frames were really taken at, so the sample reads 100 % (0 A) and its colour Y = 100;
// the transmittance and absorbance of one frame agree; a dark of another time than the frame is
// told once per change of the time.
#include "PinControlWidgetProbe.h"
#include "colorWidgetProbe.h"
#include "ChildWidget.h"
#include "app/Translation.h"
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/widgets/Toast.h"
#include "ui/colour/colorWidget.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/widgets/GradeProgressBar.h"
#include "ui/widgets/SwitchButton.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"
#include "ui/plots/QcpInclude.h"
#include "ui/accessories/PinControlWidget.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTranslator>

#include <cmath>
#include "MainWindowProbe.h"

namespace {

// The first spectrometer of the shipped scene.
constexpr int ScenePixels = 2048;
constexpr double NoiseSigma = 4.0; // counts, each frame

struct RatioCase
{
    const char *name;
    int mode;
    bool absorbance;                       // "吸光度" ticked on the operate panel
    QVector<double> ModeReferences::*dark; // the mode's dark slot
    QVector<double> ModeReferences::*white;
    QVector<double> ModeReferences::*whiteDark;
};

// Every ratio mode, transmission also as absorbance.
const RatioCase RatioCases[] = {
    {"transmittance", RUNNING_MODE_TRANSMISSION, false, &ModeReferences::dark, &ModeReferences::white,
     &ModeReferences::whiteDark},
    {"transmission as absorbance", RUNNING_MODE_TRANSMISSION, true, &ModeReferences::dark,
     &ModeReferences::white, &ModeReferences::whiteDark},
    {"reflectance", RUNNING_MODE_REFLECTION, false, &ModeReferences::dark, &ModeReferences::white,
     &ModeReferences::whiteDark},
    {"absorbance", RUNNING_MODE_ABSORBANCE, true, &ModeReferences::dark, &ModeReferences::white,
     &ModeReferences::whiteDark},
    {"concentration", RUNNING_MODE_CONCENTRATION, true, &ModeReferences::dark, &ModeReferences::white,
     &ModeReferences::whiteDark},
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
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
    }

    bool idle() const
    {
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE && !panel->session().status().acquisitionRunning() &&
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

    // The window opened on the scene in a mode, the colour computed, the shutter of the scene
    // chosen for the dark.
    void openIn(const RatioCase &c)
    {
        store->setRunningMode(c.mode);
        open();
        panel = panelsOf(window).devicePanel;
        commits = 0;
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == 2 && idle(); }));
        MainWindowProbe(window).workbenchState().chooseRunningMode(RUNNING_MODE(c.mode));
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
        panelsOf(window).operatePanel->findChild<QRadioButton *>(c.absorbance ? "absorbanceRadio" : "transmittanceRadio")->setChecked(true);
        if (!colorWidgetProbe::computeBox(*panelsOf(window).colorPanel)->isChecked())
            colorWidgetProbe::computeBox(*panelsOf(window).colorPanel)->click();
        childNamed<NoWheelComboBox>(*panel, "shutterCombo")->setCurrentIndex(ShutterPwm1);
    }

    DevicePanel *panel = nullptr;
    int commits = 0;
};

// The pixels whose white holds enough light for a ratio to mean something, and one noise width
// of the ratio there (percent): the four frames' noise over their lit counts.
struct LitPixels
{
    QVector<int> index;
    QVector<double> sigmaPercent;
};

LitPixels litPixels(const ReferenceSlots &refs, const RatioCase &c, double sampleMs)
{
    LitPixels lit;
    const QVector<double> &white = refs.references(RUNNING_MODE(c.mode)).*c.white;
    const QVector<double> &dark = refs.references(RUNNING_MODE(c.mode)).*c.whiteDark;
    for (int i = 0; i < white.size(); ++i) {
        const double w = white[i] - dark[i];
        if (w < 300.0)
            continue;
        const double s = w * sampleMs / 50.0;
        lit.index << i;
        lit.sigmaPercent << 100.0 * std::sqrt(2.0 * NoiseSigma * NoiseSigma / (s * s) + 2.0 * NoiseSigma * NoiseSigma / (w * w));
    }
    return lit;
}

TEST_F(RatioTimingWindowTest, ASampleEqualToItsWhiteReadsFullTransmissionAtEverySampleTime)
{
    for (const RatioCase &c : RatioCases) {
        SCOPED_TRACE(c.name);
        openIn(c);
        const ReferenceSlots &refs = panel->referenceSpectra();

        // The dark, read behind the closed shutter at 10 ms: the detector's dark alone.
        setTimeMs(10);
        window->signalDarkCollect();
        ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 1).known() && idle(); }));
        EXPECT_EQ(refs.timingOf(c.mode + 1).integrationUs, 10000u);
        double darkMean = 0.0;
        for (double v : refs.references(RUNNING_MODE(c.mode)).*c.dark)
            darkMean += v / ScenePixels;
        // The scene's dark: 800 counts and 0.05 counts per millisecond.
        EXPECT_NEAR(darkMean, 800.5, 1.0);

        // The white at 50 ms, stored from its frame.
        setTimeMs(50);
        QStringList notices;
        int told = mismatchNotices(single(), &notices);
        window->lightCollect();
        ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 2).known() && idle(); }));
        EXPECT_EQ(refs.timingOf(c.mode + 2).integrationUs, 50000u);

        for (int sampleMs : {30, 50, 80}) {
            SCOPED_TRACE(sampleMs);
            setTimeMs(sampleMs);
            told += mismatchNotices(single(), &notices);
            const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
            ASSERT_EQ(a.processedSpectra.size(), ScenePixels);
            const LitPixels lit = litPixels(refs, c, sampleMs);
            ASSERT_GT(lit.index.size(), ScenePixels / 2);
            double mean = 0.0;
            int outliers = 0;
            for (int k = 0; k < lit.index.size(); ++k) {
                const double v = a.processedSpectra[lit.index[k]];
                // Absorbance read back as the transmittance it stands for.
                const double percent = c.absorbance ? 100.0 * std::pow(10.0, -v) : v;
                mean += percent / lit.index.size();
                if (std::abs(percent - 100.0) > 6.0 * lit.sigmaPercent[k])
                    ++outliers;
            }
            EXPECT_EQ(outliers, 0) << "pixel 1000 reads " << a.processedSpectra[1000];
            EXPECT_NEAR(mean, 100.0, 0.1);

            // The colour of a full transmission: Y = 100.
            if (!c.absorbance) {
                const double Y = panelsOf(window).colorPanel->resultMapCopy().value("3:XYZ:").toList().value(1).toDouble();
                EXPECT_NEAR(Y, 100.0, 0.5);
            }

            // The same frame as transmittance and as absorbance: A = -log10(T / 100) at every lit pixel.
            const QVector<double> white = refs.references(RUNNING_MODE(c.mode)).*c.white, whiteDark = refs.references(RUNNING_MODE(c.mode)).*c.whiteDark, dark = refs.references(RUNNING_MODE(c.mode)).*c.dark;
            auto *absorbanceRadio = panelsOf(window).operatePanel->findChild<QRadioButton *>("absorbanceRadio");
            auto *transmittanceRadio = panelsOf(window).operatePanel->findChild<QRadioButton *>("transmittanceRadio");
            transmittanceRadio->setChecked(true);
            const QVector<double> t = panel->modes().gatherRatioSpectrum(a.wavelengths, a.rawSpectra, dark, whiteDark, white);
            absorbanceRadio->setChecked(true);
            const QVector<double> absorbance =
                panel->modes().computeTransmittance(11, a.wavelengths, a.rawSpectra, dark, whiteDark, white);
            (c.absorbance ? absorbanceRadio : transmittanceRadio)->setChecked(true);
            ASSERT_EQ(t.size(), ScenePixels);
            ASSERT_EQ(absorbance.size(), ScenePixels);
            int disagree = 0;
            for (int i : lit.index)
                if (std::abs(absorbance[i] + std::log10(t[i] / 100.0)) > 1e-9)
                    ++disagree;
            EXPECT_EQ(disagree, 0) << "pixel 1000: T " << t[1000] << " %, A " << absorbance[1000];
        }
        // The dark of 10 ms against frames of 50 ms, then of 30, 50 and 80 ms: told once per change.
        EXPECT_EQ(told, 4) << notices.join(" | ").toStdString();
        if (!notices.isEmpty()) {
            EXPECT_TRUE(notices[0].contains("10 ms") && notices[0].contains("50 ms")) << notices[0].toStdString();
        }

        dropToasts();
        MainWindow::resetInstance();
        window = nullptr;
    }
}

// A white taken behind the closed shutter equals its dark: every measurement against it is told
// on the status line and graded 0 on the quality bar, not only the one that stored it; a plain
// measurement tells of no stored reference; a stored reference names the averages of its frame.
TEST_F(RatioTimingWindowTest, AWhiteEqualToItsDarkIsToldAtEveryMeasurement)
{
    const RatioCase c{"transmittance", RUNNING_MODE_TRANSMISSION, false, &ModeReferences::dark,
                      &ModeReferences::white, &ModeReferences::whiteDark};
    openIn(c);
    const ReferenceSlots &refs = panel->referenceSpectra();
    QLabel *status = MainWindowProbe(window).statusLine().statusTextLabel();
    auto *bar = panelsOf(window).searchResultWidget->findChild<GradeProgressBar *>("gradeBar");
    ASSERT_NE(bar, nullptr);
    setTimeMs(20);
    childNamed<QSpinBox>(*panel, "hardAverageSpin")->setValue(3);

    // Dark and white both behind the shutter: the white holds no light.
    dropToasts();
    window->signalDarkCollect();
    ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 1).known() && idle(); }));
    QCoreApplication::processEvents();
    const QStringList darkTips = toldTexts();
    EXPECT_TRUE(darkTips.join("|").contains(QString::fromUtf8("已保存暗光谱"))) << darkTips.join("|").toStdString();
    // The averages box said 3: the stored dark says so.
    EXPECT_TRUE(darkTips.join("|").contains(QString::fromUtf8("平均 3 次"))) << darkTips.join("|").toStdString();
    EXPECT_EQ(refs.timingOf(c.mode + 1).averages, 3);

    EXPECT_GT(bar->grade(), 0.0);
    auto *shutter = childNamed<NoWheelComboBox>(*panel, "shutterCombo");
    // The shutter held shut for the white as well: the scene's PWM output set by hand.
    ASSERT_EQ(SpectrometerManager::getInstance()->setPWMShutterStatus(panel->selectedDeviceKey(), 1, 1), 0);
    shutter->setCurrentIndex(ShutterNone);
    window->lightCollect();
    ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 2).known() && idle(); }));

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const QStringList tips = single();
        // A plain measurement stored nothing and says nothing of it.
        EXPECT_FALSE(tips.join("|").contains(QString::fromUtf8("已保存"))) << tips.join("|").toStdString();
        EXPECT_TRUE(status->text().contains(QString::fromUtf8("无法计算比值"))) << status->text().toStdString();
        EXPECT_FALSE(status->text().contains(QString::fromUtf8("完成"))) << status->text().toStdString();
        EXPECT_EQ(bar->grade(), 0.0);
    }

    // The lamp back in the path and a white stored from it: the measurement is done again.
    ASSERT_EQ(SpectrometerManager::getInstance()->setPWMShutterStatus(panel->selectedDeviceKey(), 1, 0), 0);
    window->lightCollect();
    ASSERT_TRUE(waitFor([&] { return idle() && refs.references(RUNNING_MODE_TRANSMISSION).white != refs.references(RUNNING_MODE_TRANSMISSION).dark; }));
    single();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次：完成"));
    EXPECT_GT(bar->grade(), 0.0);
}

// The transmittance the shipped scene gives its first spectrometer's absorber.
double sceneAbsorberTransmittance()
{
    QFile scene(TestSupport::sourceDir() + "/resources/sim/default.json");
    if (!scene.open(QIODevice::ReadOnly))
        return 0.0;
    const QJsonObject device = QJsonDocument::fromJson(scene.readAll()).object().value("devices").toArray().at(0).toObject();
    return device.value("absorber").toObject().value("transmittance").toDouble();
}

// The refused white is told in the interface's own language: the status line carries the
// translation the operator reads, in each of the three, not the source text.
class RatioRefusalLanguageTest : public RatioTimingWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RatioRefusalLanguageTest, AWhiteEqualToItsDarkIsToldInTheInterfacesLanguage)
{
    const int language = GetParam();
    struct Installed
    {
        QTranslator translator;
        ~Installed() { QCoreApplication::removeTranslator(&translator); }
    } installed;
    ASSERT_TRUE(Translation::load(installed.translator, language));
    QCoreApplication::installTranslator(&installed.translator);
    const QString refusal = Translation::translated(
        language, "DevicePanel", "参比光谱与其暗光谱相同，无法计算比值：请将参比放入光路后重新保存参比光谱");
    // Simplified Chinese is the source language; the other two must have their own text.
    if (language != 1) {
        ASSERT_NE(refusal, QString::fromUtf8("参比光谱与其暗光谱相同，无法计算比值：请将参比放入光路后重新保存参比光谱"));
    }

    const RatioCase c{"transmittance", RUNNING_MODE_TRANSMISSION, false, &ModeReferences::dark,
                      &ModeReferences::white, &ModeReferences::whiteDark};
    openIn(c);
    const ReferenceSlots &refs = panel->referenceSpectra();
    QLabel *status = MainWindowProbe(window).statusLine().statusTextLabel();
    setTimeMs(20);
    window->signalDarkCollect();
    ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 1).known() && idle(); }));
    // The white taken behind the shut shutter as well: it holds no light.
    ASSERT_EQ(SpectrometerManager::getInstance()->setPWMShutterStatus(panel->selectedDeviceKey(), 1, 1), 0);
    childNamed<NoWheelComboBox>(*panel, "shutterCombo")->setCurrentIndex(ShutterNone);
    window->lightCollect();
    ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 2).known() && idle(); }));
    single();
    EXPECT_TRUE(status->text().contains(refusal)) << status->text().toStdString();
    ASSERT_EQ(SpectrometerManager::getInstance()->setPWMShutterStatus(panel->selectedDeviceKey(), 1, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, RatioRefusalLanguageTest, ::testing::Values(1, 2, 3));

// The scene's absorber, swung into the path by the GPIO2 switch of the "控制面板" page, reads its
// own transmittance in every ratio mode at a sample time other than the white's; swung out, the
// sample reads 100 % again.
TEST_F(RatioTimingWindowTest, TheScenesAbsorberReadsItsTransmittance)
{
    const double t = sceneAbsorberTransmittance();
    ASSERT_GT(t, 0.0);
    ASSERT_LT(t, 1.0);
    for (const RatioCase &c : RatioCases) {
        SCOPED_TRACE(c.name);
        openIn(c);
        const ReferenceSlots &refs = panel->referenceSpectra();
        setTimeMs(10);
        window->signalDarkCollect();
        ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 1).known() && idle(); }));
        // The white stored from a frame of the lamp at 50 ms.
        setTimeMs(50);
        single();
        window->lightCollect();
        ASSERT_TRUE(waitFor([&] { return refs.timingOf(c.mode + 2).known() && idle(); }));

        PinControlWidget *pins = panelsOf(window).pinControlWidget;
        ASSERT_NE(pins, nullptr);
        SwitchButton *gpio2 = nullptr;
        for (SwitchButton *b : PinControlWidgetProbe::gpioSwitches(*pins))
            if (b->property("PIN_ID").toInt() == 2 && b->isVisibleTo(pins))
                gpio2 = b;
        ASSERT_NE(gpio2, nullptr);
        for (bool in : {true, false}) {
            SCOPED_TRACE(in ? "absorber in" : "absorber out");
            // The switch takes a new state once its knob has finished moving.
            ASSERT_TRUE(waitFor([&] {
                gpio2->setChecked(in);
                return gpio2->isChecked() == in;
            }));
            setTimeMs(80);
            single();
            const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
            const LitPixels lit = litPixels(refs, c, 80.0 * (in ? t : 1.0));
            ASSERT_GT(lit.index.size(), ScenePixels / 2);
            // By hand: the white's light over its dark of 10 ms is w = 50 L + 0.05 (50 - 10); the
            // sample's is T 80 L + 0.05 (80 - 10), the dark's own growth not absorbed.
            const double filter = in ? t : 1.0;
            double mean = 0.0, expected = 0.0;
            for (int i : lit.index) {
                const double v = a.processedSpectra[i];
                mean += (c.absorbance ? 100.0 * std::pow(10.0, -v) : v) / lit.index.size();
                const double w = (refs.references(RUNNING_MODE(c.mode)).*c.white)[i] - (refs.references(RUNNING_MODE(c.mode)).*c.whiteDark)[i];
                const double light = (w - 0.05 * 40.0) / 50.0;
                expected += 100.0 * ((filter * light * 80.0 + 0.05 * 70.0) / 80.0) / (w / 50.0) / lit.index.size();
            }
            EXPECT_NEAR(mean, expected, 0.1);
            EXPECT_NEAR(mean, 100.0 * filter, 0.5);
        }
        dropToasts();
        MainWindow::resetInstance();
        window = nullptr;
    }
}

// The files the automatic saving writes in a ratio mode say what their values are: the list the
// plot shows is the one written, so the raw view (where every mode change puts the plot) writes
// counts and says "Count", the processed view the mode's quantity under its own name. The values
// under the header are the live record's.
TEST_F(RatioTimingWindowTest, FilesSavedInARatioModeNameTheirQuantity)
{
    const struct
    {
        RatioCase mode;
        const char *quantity;
    } cases[] = {
        {{"transmittance", RUNNING_MODE_TRANSMISSION, false, nullptr, nullptr, nullptr}, "Transmittance(%)"},
        {{"transmission as absorbance", RUNNING_MODE_TRANSMISSION, true, nullptr, nullptr, nullptr}, "Absorbance"},
        {{"reflectance", RUNNING_MODE_REFLECTION, false, nullptr, nullptr, nullptr}, "Reflectance(%)"},
        {{"absorbance", RUNNING_MODE_ABSORBANCE, true, nullptr, nullptr, nullptr}, "Absorbance"},
        // The absorbance mode without the absorbance choice computes transmittance.
        {{"absorbance as transmittance", RUNNING_MODE_ABSORBANCE, false, nullptr, nullptr, nullptr}, "Transmittance(%)"},
        // The concentration mode's values are absorbances.
        {{"concentration", RUNNING_MODE_CONCENTRATION, true, nullptr, nullptr, nullptr}, "Absorbance"},
    };
    for (const auto &c : cases) {
        for (const int display : {DISPLAY_RAW, DISPLAY_PROCESSED}) {
            SCOPED_TRACE(std::string(c.mode.name) + (display == DISPLAY_RAW ? " raw" : " processed"));
            const QString folder = TestSupport::makeTempDir("ratio-files");
            store->setFastSavePath(folder);
            openIn(c.mode);
            childNamed<QComboBox>(*panelsOf(window).dataSourcePanel, "autoSaveCombo")->setCurrentIndex(1);
            panelsOf(window).dataSourcePanel->findChild<QComboBox *>("saveFileModeCombo")->setCurrentIndex(0);
            MainWindowProbe(window).workbenchState().setDisplayMode(display);
            setTimeMs(20);
            single();
            QStringList files;
            for (QDirIterator it(folder, {"*.csv"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                files << it.next();
            ASSERT_EQ(files.size(), 1) << files.join(" ").toStdString();
            QFile file(files[0]);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            ASSERT_GT(lines.size(), 1);
            // The x caption follows the axis setting; the values' caption is the quantity.
            const QString expected = display == DISPLAY_RAW ? QString("Count") : QString::fromUtf8(c.quantity);
            EXPECT_EQ(lines[0].section(',', 1), expected) << lines[0].toStdString();
            const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
            const QVector<double> &values = display == DISPLAY_RAW ? a.rawSpectra : a.processedSpectra;
            ASSERT_EQ(lines.size() - 1, values.size());
            for (int i = 0; i < values.size(); i += 97) {
                const double written = lines[i + 1].section(',', 1).toDouble();
                ASSERT_NEAR(written, values[i], 1e-5 * std::max(1.0, std::abs(values[i]))) << "pixel " << i;
            }
            dropToasts();
            MainWindow::resetInstance();
            window = nullptr;
        }
    }
}


// The three plots of the window after a mode change, on the shipped scene: a legend shows only
// while it names a curve with points, so none stands over a plot the switch emptied, whatever
// mode is reached from whatever mode, with a spectrum drawn before the switch.
TEST_F(RatioTimingWindowTest, NoLegendStandsOverAPlotAModeChangeEmptied)
{
    openIn(RatioCases[0]);
    setTimeMs(20);
    single();
    auto namesADrawnCurve = [](QCustomPlot *plot) {
        for (int i = 0; i < plot->legend->itemCount(); ++i) {
            auto *item = qobject_cast<QCPPlottableLegendItem *>(plot->legend->item(i));
            if (item && item->plottable()->interface1D() && item->plottable()->interface1D()->dataCount() > 0)
                return true;
        }
        return false;
    };
    const int modes[] = {RUNNING_MODE_SPECTROMETER, RUNNING_MODE_RAMAN,      RUNNING_MODE_REFLECTION,
                         RUNNING_MODE_RADIOMETRY,   RUNNING_MODE_ABSORBANCE, RUNNING_MODE_CONCENTRATION,
                         RUNNING_MODE_TRANSMISSION, RUNNING_MODE_SPECTROMETER};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        if (!triggerRunningModeAction(window, mode))
            window->resetRunningModeMenu(RUNNING_MODE(mode));
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        QCoreApplication::processEvents();
        for (VisualizePanel *shown : {panelsOf(window).rawPlotPanel, panelsOf(window).darkPlotPanel,
                                      panelsOf(window).processedPlotPanel}) {
            QCustomPlot *plot = plotOf(*shown);
            // What is on the screen: the legend as the last replot left it, shown (by default) over
            // the spectrum the switch kept, and over no plot it emptied.
            EXPECT_EQ(plot->legend->visible(), namesADrawnCurve(plot)) << shown->objectName().toStdString();
        }
    }
}

} // namespace
