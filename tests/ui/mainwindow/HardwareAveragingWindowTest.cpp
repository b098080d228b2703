// The averaging count of the device panel ("平均次数") is seen on the shipped simulated scene: the
// noise of the frames the window shows falls as 1/sqrt(n).
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "app/WorkbenchState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "MainWindowProbe.h"

namespace {

class HardwareAveragingWindowTest : public SimulatedSdkWindowTest
{
protected:
    bool idle() const
    {
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE
               && !panel->session().status().acquisitionRunning() && window->action("singleCollectAct")->isEnabled();
    }

    QVector<double> singleRaw()
    {
        const int before = commits;
        window->singleCollect();
        EXPECT_TRUE(waitFor([&] { return commits > before && idle(); }));
        QCoreApplication::processEvents();
        return panelsOf(window).dataSource->arraysAt(0).rawSpectra;
    }

    DevicePanel *panel = nullptr;
    int commits = 0;
};

// The noise variance of one frame from the difference of two: var(a - b) = 2 sigma^2, over the
// pixels read inside the range in both.
struct FrameNoise
{
    double variance = 0.0;
    double degrees = 0.0;
};

FrameNoise noiseOf(const QVector<double> &a, const QVector<double> &b)
{
    FrameNoise out;
    QVector<double> d;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] > 0.0 && a[i] < 65535.0 && b[i] > 0.0 && b[i] < 65535.0)
            d << a[i] - b[i];
    double mean = 0.0;
    for (double v : d)
        mean += v / d.size();
    double squares = 0.0;
    for (double v : d)
        squares += (v - mean) * (v - mean);
    out.degrees = d.size() - 1;
    out.variance = squares / out.degrees / 2.0;
    return out;
}

TEST_F(HardwareAveragingWindowTest, FourAveragesHalveTheNoiseOfTheShownFrames)
{
    const QString scene = TestSupport::sourceDir() + "/resources/sim/default.json";
    QString error;
    ASSERT_TRUE(sdk->loadScenarioFile(scene, &error)) << error.toStdString();
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    open();
    panel = panelsOf(window).devicePanel;
    ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == 2 && idle(); }));
    QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    childNamed<QSpinBox>(*panel, "integrationSpin")->setValue(20);
    ASSERT_TRUE(waitFor([&] { return panel->integrationTimeInForceUs() == 20000; }));

    auto *averages = childNamed<NoWheelSpinBox>(*panel, "hardAverageSpin");
    averages->setValue(1);
    const FrameNoise one = noiseOf(singleRaw(), singleRaw());
    averages->setValue(4);
    QCoreApplication::processEvents();
    const FrameNoise four = noiseOf(singleRaw(), singleRaw());
    ASSERT_GT(one.degrees, 1000.0);
    ASSERT_GT(four.degrees, 1000.0);

    // The scene's noise, with the variance 1/12 of the whole-count readings.
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const double sigma = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray().at(0).toObject().value("noise").toDouble();
    ASSERT_GT(sigma, 1.0);
    const double expectedRatio = std::sqrt((sigma * sigma + 1.0 / 12.0) / (sigma * sigma / 4.0 + 1.0 / 12.0));
    // The quotient of the two variances over its expectation is F-distributed: its 1e-6
    // quantiles either side (scipy) for these sample sizes bound the ratio of the sigmas.
    const std::vector<double> bounds = TestSupport::pythonNumbers(
        "import sys\nfrom scipy.stats import f\na, b = float(sys.argv[1]), float(sys.argv[2])\n"
        "print(f.ppf(1e-6, a, b), f.ppf(1 - 1e-6, a, b))\n",
        {QString::number(one.degrees), QString::number(four.degrees)});
    ASSERT_EQ(bounds.size(), size_t(2));
    const double ratio = std::sqrt(one.variance / four.variance);
    EXPECT_GT(ratio, expectedRatio * std::sqrt(bounds[0])) << ratio;
    EXPECT_LT(ratio, expectedRatio * std::sqrt(bounds[1])) << ratio;
}

} // namespace
