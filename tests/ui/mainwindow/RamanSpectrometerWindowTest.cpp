// Raman mode on the default simulated scene: its first spectrometer covers 340 to 975 nm, the
// 785 nm laser line in its middle, so its Raman axis would run from -16,700 to +2,480 cm-1; the
// second (790 to 1000 nm) is the scene's Raman spectrometer. Entering Raman mode measures with the
// second and says so; on a spectrometer that covers the laser line the view opens on the Stokes
// side; one that reaches no Stokes range at all is told why it cannot measure Raman.
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Toast.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include "ui/plots/QcpInclude.h"

#include <algorithm>
#include "MainWindowProbe.h"

namespace {

QStringList ramanModeTips()
{
    QStringList texts;
    for (Toast *t : TestSupport::liveWidgets<Toast>())
        texts << t->label()->text();
    return texts;
}

// The shipped scene, or only the listed devices of it.
QByteArray ramanSceneOf(const QList<int> &devices)
{
    QFile file(TestSupport::sourceDir() + "/resources/sim/default.json");
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonObject scene = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray kept;
    for (int i : devices)
        kept.append(scene.value("devices").toArray().at(i));
    scene.insert("devices", kept);
    scene.remove("areaSensors");
    scene.remove("flashLamps");
    return QJsonDocument(scene).toJson();
}

class RamanSpectrometerWindowTest : public SimulatedSdkWindowTest
{
protected:
    bool idle() const
    {
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE && !panel->session().status().acquisitionRunning() &&
               window->action("singleCollectAct")->isEnabled();
    }

    void openOn(const QByteArray &scene, int devices)
    {
        QString error;
        ASSERT_TRUE(sdk->loadScenario(scene, &error)) << error.toStdString();
        store->setLaser(LaserInterfaceOnBoard);
        open();
        panel = panelsOf(window).devicePanel;
        listed = devices;
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == devices && idle(); }));
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    }

    void enterRaman()
    {
        for (Toast *t : TestSupport::liveWidgets<Toast>())
            delete t;
        ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_RAMAN));
        // Raman mode may scan again for its laser: the list is back and a laser listed.
        auto *combo = childNamed<NoWheelComboBox>(*panel, "deviceCombo");
        auto *lasers = childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo");
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents();
            return MainWindowProbe(window).workbenchState().runningMode() == RUNNING_MODE_RAMAN && idle()
                   && combo->count() == listed && combo->currentIndex() >= 0 && lasers->count() > 0;
        }));
    }

    void single()
    {
        const int before = commits;
        window->singleCollect();
        ASSERT_TRUE(waitFor([&] { return commits > before && idle(); }));
        QCoreApplication::processEvents();
    }

    QCPRange viewRange() const
    {
        QCustomPlot *plot = window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
        return plot ? plot->xAxis->range() : QCPRange();
    }

    DevicePanel *panel = nullptr;
    int commits = 0;
    int listed = 0;
};

TEST_F(RamanSpectrometerWindowTest, TheDefaultScenesRamanSpectrometerIsChosenAndSaid)
{
    store->setRunningMode(RUNNING_MODE_TRANSMISSION);
    openOn(ramanSceneOf({0, 1}), 2);
    auto *combo = childNamed<NoWheelComboBox>(*panel, "deviceCombo");
    ASSERT_EQ(combo->currentIndex(), 0);
    const QString ramanKey = combo->itemText(1);
    enterRaman();
    EXPECT_EQ(combo->currentIndex(), 1);
    const QString told = ramanModeTips().join("|");
    EXPECT_TRUE(told.contains(QString::fromUtf8("拉曼模式使用光谱仪 ") + ramanKey)) << told.toStdString();

    single();
    const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
    ASSERT_EQ(a.processedRamanShifts.size(), 1024);
    // 790 to 999.9 nm (the scene's polynomial at pixels 0 and 1023) under 785 nm: about 81 to
    // 2,738 cm-1, every Raman line of the scene on it.
    const auto span = std::minmax_element(a.processedRamanShifts.begin(), a.processedRamanShifts.end());
    const double lastNm = 790.0 + 0.2060 * 1023 - 8.0e-7 * 1023 * 1023;
    EXPECT_NEAR(*span.first, 1e7 / 785.0 - 1e7 / 790.0, 1.0);
    EXPECT_NEAR(*span.second, 1e7 / 785.0 - 1e7 / lastNm, 1.0);

    // Leaving Raman mode gives the operator's spectrometer back; entering it again takes the
    // Raman one again.
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(combo->currentIndex(), 0);
    enterRaman();
    EXPECT_EQ(combo->currentIndex(), 1);
    // A spectrometer the operator picks in Raman mode stays when the mode is left.
    combo->setCurrentIndex(0);
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_SPECTROMETER));
    EXPECT_EQ(combo->currentIndex(), 0);
}

// A program that starts in Raman mode lists the spectrometers in it: the Raman one is taken.
TEST_F(RamanSpectrometerWindowTest, AStartInRamanModeTakesTheRamanSpectrometer)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    openOn(ramanSceneOf({0, 1}), 2);
    auto *combo = childNamed<NoWheelComboBox>(*panel, "deviceCombo");
    ASSERT_TRUE(waitFor([&] { return combo->currentIndex() == 1; }));
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_SPECTROMETER));
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(RamanSpectrometerWindowTest, ASpectrometerCoveringTheLaserLineOpensOnTheStokesSide)
{
    openOn(ramanSceneOf({0}), 1);
    enterRaman();
    // The only spectrometer reaches the Stokes side: used as it is, nothing to tell.
    EXPECT_FALSE(ramanModeTips().join("|").contains(QString::fromUtf8("拉曼"))) << ramanModeTips().join("|").toStdString();
    single();
    const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
    ASSERT_EQ(a.processedRamanShifts.size(), 2048);
    const auto span = std::minmax_element(a.processedRamanShifts.begin(), a.processedRamanShifts.end());
    // The anti-Stokes range is still in the data, for the view range to reach.
    EXPECT_LT(*span.first, -16000.0);
    const QCPRange view = viewRange();
    EXPECT_NEAR(view.lower, 0.0, 1e-9);
    EXPECT_NEAR(view.upper, *span.second, 1.0);
    // A later frame leaves the operator's view alone.
    QCustomPlot *plot = window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    plot->xAxis->setRange(-2000.0, 2500.0);
    single();
    EXPECT_NEAR(viewRange().lower, -2000.0, 1e-9);
}

TEST_F(RamanSpectrometerWindowTest, ASpectrometerWithoutAStokesRangeIsToldWhyItCannotMeasureRaman)
{
    // The first device's range ends at 700 nm here: all of it below the laser line.
    QJsonObject scene = QJsonDocument::fromJson(ramanSceneOf({0})).object();
    QJsonArray devices = scene.value("devices").toArray();
    QJsonObject device = devices.at(0).toObject();
    device.insert("wavelengthPolynomial", QJsonArray{340.0, 0.175});
    device.remove("ramanPeaks");
    device.remove("fluorescence");
    devices[0] = device;
    scene.insert("devices", devices);
    openOn(QJsonDocument(scene).toJson(), 1);
    enterRaman();
    const QString told = ramanModeTips().join("|");
    EXPECT_TRUE(told.contains(QString::fromUtf8("无法测量拉曼光谱"))) << told.toStdString();
    EXPECT_TRUE(told.contains("785")) << told.toStdString();
}

} // namespace
