// The workbench as a remote-control server: the window on the SDK stand-in device, driven by the
// independent Python controller over 127.0.0.1.
#include "ui/processing/CollectSettingWidget.h"
#include "MainWindowFixture.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "remote/RemoteManager.h"
#include "RemoteTestSupport.h"
#include "remote/TcpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include "MainWindowProbe.h"

namespace {

// Builds one "send" step for the Python peer. With no type the step holds just the op and the id,
// and any fields passed are dropped; with a type, "msg" and "fields" go in together, even when the
// fields are empty.
QJsonObject controllerSend(int id, const char *type = nullptr, const QJsonObject &fields = {})
{
    QJsonObject s{{"op", "send"}, {"id", id}};
    if (type) {
        s.insert("msg", type);
        s.insert("fields", fields);
    }
    return s;
}

// Put after a send whose answer the test wants. The reads in a script set how many "frame" events
// the peer reports, so adding or removing one shifts the frame indices used in the checks.
const QJsonObject controllerRead{{"op", "read"}};

// A missing or non-array value gives an empty vector, because toArray() falls back to an empty
// array. An absent field therefore shows up as a size or equality mismatch.
QVector<double> jsonNumbers(const QJsonValue &value)
{
    QVector<double> out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toDouble());
    return out;
}

// The window in the spectrometer mode, listening on 127.0.0.1, after its start-up scan listed
// what the SDK offers (the built-in simulated spectrometer when it offers nothing).
class RemoteServingWindowTest : public SimulatedSdkWindowTest
{
protected:
    // Returns nullptr when no spectrometer is listed in time. It returns a value, so it cannot use
    // the ASSERT macros itself; callers must assert on the result before using it.
    MainWindow *openServing()
    {
        // Mode and address are stored before open(), so the window finds them in the settings
        // while it starts.
        store->setRunningMode(RUNNING_MODE_SPECTROMETER);
        store->setRemoteListenAddress("127.0.0.1");
        MainWindow *w = open();
        DevicePanel *panel = panelsOf(w).devicePanel;
        // An entry in the list is not enough: the wait also needs the session to report no running
        // acquisition, so the requests that follow meet an idle device.
        const bool listed = waitFor([&] {
            return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0
                   && !panel->session().status().acquisitionRunning();
        });
        return listed ? w : nullptr;
    }
};

class RemoteServerWindowTest : public RemoteServingWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the device is attached through sdk. Both happen
        // before a test body opens the window, so its start-up scan can find the device.
        RemoteServingWindowTest::SetUp();
        ZelSimDeviceScript device;
        device.pixelCount = 64;
        // Coefficients from the constant term up: pixel 0 lies at 500 nm, pixel 1 at 502 and the
        // last one, pixel 63, at 500 + 2 * 63 = 626.
        device.wavelengthPolynomial = {500.0, 2.0};
        sdk->attachUsbDevice(0, device);
    }
};

// Works in two stages: while the peer holds at its last step the live connection is checked, then
// the peer is let go and the recorded answers are compared by position.
TEST_F(RemoteServerWindowTest, TheWorkbenchServesAController)
{
    MainWindow *w = openServing();
    ASSERT_TRUE(w) << "no spectrometer listed";
    DevicePanel *panel = panelsOf(w).devicePanel;
    // The excitation the Raman shift is computed from.
    childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("785");
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real number
    // can be read from the server only once it listens.
    ASSERT_TRUE(remote->startListen(0));
    const quint16 port = remote->tcpServer()->serverPort();

    // Thirteen sends but twelve reads, since 25 has none. Frame 0 answers id 1, frame 7 the
    // collection (6), and frames 8 to 11 the settings 2, 4, 7 and 30. The final wait_go keeps the
    // connection open until proceed().
    const QJsonArray steps{
        QJsonObject{{"op", "connect"}},
        controllerSend(1, "SetIntegralTimeReq", {{"time", 120000}}), controllerRead,
        controllerSend(17), controllerRead,
        controllerSend(18), controllerRead,
        controllerSend(31), controllerRead,
        controllerSend(32), controllerRead,
        controllerSend(44, "HeartBeatReq", {{"active", true}}), controllerRead,
        controllerSend(25), controllerSend(47), controllerRead,
        controllerSend(6), controllerRead,
        controllerSend(2, "SetLaserPowerReq", {{"power", 200}}), controllerRead,
        controllerSend(4, "SetHardAverageCountReq", {{"avg", 3}}), controllerRead,
        controllerSend(7, "SetBoxcarReq", {{"boxcar", 2}}), controllerRead,
        controllerSend(30, "SetPrehandlingReq",
                       {{"interpEnable", true}, {"interpBegin", 300}, {"interpEnd", 2900}, {"baselineEnable", true},
                        {"baselineLamda", 5000}, {"baselineOrder", 2.0}, {"smoothEnable", true},
                        {"smoothLamda", 15}, {"smoothOrder", 3.0}}),
        controllerRead,
        QJsonObject{{"op", "wait_go"}},
    };
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    // The controller's last answer is the finished spectrum; the link is still up while it waits.
    ASSERT_TRUE(waitFor([&] { return peer.eventsOf("frame").size() == 12 || !peer.errors().isEmpty(); }, 120000))
        << peer.errors().toStdString();
    // Must be checked before proceed(), while the peer still holds the link. Only the prefix is
    // compared, as the text after the colon differs from run to run.
    EXPECT_TRUE(MainWindowProbe(w).statusLine().remoteStatusLabel()->text().startsWith(QString::fromUtf8("连接成功:127.0.0.1:")))
        << MainWindowProbe(w).statusLine().remoteStatusLabel()->text().toStdString();
    peer.proceed();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    ASSERT_EQ(frames.size(), 12);
    // Indexes frames directly, so the size assertion above has to stay ahead of its first use.
    // Keys that are absent turn into empty objects or strings and fail the comparison.
    auto fields = [&](int i) { return frames[i].value("fields").toObject(); };
    auto headText = [&](int i) { return fields(i).value("head").toObject().value("msg").toString(); };

    const QString key = panel->selectedDeviceKey();
    SpectrometerManager *devices = SpectrometerManager::getInstance();
    const int pixels = devices->getFormattedSpectrumLength(key);
    QVector<double> axis;
    devices->getWavelengths(key, axis);
    // The device's axis: 500 + 2 i nm over 64 pixels.
    ASSERT_EQ(pixels, 64);
    ASSERT_EQ(axis.size(), pixels);
    for (int i = 0; i < pixels; ++i)
        ASSERT_DOUBLE_EQ(axis[i], 500.0 + 2.0 * i);

    EXPECT_EQ(frames[0].value("id").toInt(), 1);
    EXPECT_EQ(headText(0), QString("succsss"));
    // The 120000 sent with id 1 is read back from the panel in microseconds, that is 120 ms.
    EXPECT_EQ(panel->getIntegrationTimeUs(), 120000u);
    EXPECT_EQ(fields(1).value("pixel").toInt(), pixels);
    EXPECT_EQ(headText(2), QString("success"));
    EXPECT_TRUE(fields(2).value("ready").toBool());
    EXPECT_EQ(jsonNumbers(fields(3).value("wavelengths")), axis);
    // The Raman shift against numpy, from the excitation in the panel.
    QStringList args{panel->laserWavelengthText()};
    // Seventeen significant digits carry a double through text unchanged, so numpy works on the
    // same axis values as the window.
    for (double v : axis)
        args << QString::number(v, 'g', 17);
    // The first argument is the excitation, the rest the axis. 1e7 / nm gives wavenumbers: for 785
    // nm and pixel 0 at 500 nm, 12738.85 - 20000 = -7261.15.
    const std::vector<double> expected = TestSupport::pythonNumbers(
        "import sys\nimport numpy as np\n"
        "l = np.array([float(a) for a in sys.argv[2:]])\n"
        "print(' '.join(repr(v) for v in 1e7/float(sys.argv[1]) - 1e7/l))\n",
        args);
    const QVector<double> shift = jsonNumbers(fields(4).value("ramanshift"));
    ASSERT_EQ(shift.size(), int(expected.size()));
    for (int i = 0; i < shift.size(); ++i)
        EXPECT_NEAR(shift[i], expected[size_t(i)], 1e-9);
    EXPECT_EQ(frames[5].value("id").toInt(), 44);
    // 25 sends nothing: the next frame answers 47.
    EXPECT_EQ(frames[6].value("id").toInt(), 0);
    // Here the code stands directly in the fields, whereas the settings answers below carry it
    // inside "head".
    EXPECT_EQ(fields(6).value("code").toInt(), 404);
    // The stand-in's spectrum with its axis and dark.
    EXPECT_EQ(frames[7].value("id").toInt(), 6);
    EXPECT_EQ(headText(7), QString("success"));
    EXPECT_EQ(jsonNumbers(fields(7).value("wavelength")), axis);
    EXPECT_EQ(jsonNumbers(fields(7).value("lightSpectrum")).size(), pixels);
    EXPECT_EQ(jsonNumbers(fields(7).value("darkSpectrum")).size(), pixels);
    EXPECT_EQ(remote->lastWavelengths(), axis);

    // The settings reach the panels' controls as the operator's would.
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(fields(i).value("head").toObject().value("code").toInt(), 0) << i;
    EXPECT_EQ(childNamed<QSpinBox>(*panel, "laserPowerSpin")->value(), 200);
    EXPECT_EQ(childNamed<QSpinBox>(*panel, "hardAverageSpin")->value(), 3);
    EXPECT_EQ(childNamed<QSpinBox>(*panel, "boxcarSpin")->value(), 2);
    const ProcessingChainSettings chain = panelsOf(w).collectSettingWidget->processingSettings();
    EXPECT_TRUE(chain.interpolate);
    EXPECT_EQ(chain.interpStart, 300.0);
    EXPECT_EQ(chain.interpEnd, 2900.0);
    // The panel keeps the baseline removal to the Raman mode, as for the operator.
    EXPECT_FALSE(chain.baseline);
    // The request also enabled the baseline. Outside the Raman mode the switch stays off, yet the
    // lambda sent with it is still taken over.
    EXPECT_EQ(chain.baselineLambda, 5000.0);
    EXPECT_TRUE(chain.smooth);
}

// With no device for the SDK the scan lists the built-in simulated spectrometer: the answers
// about it agree with the spectra it delivers.
TEST_F(RemoteServingWindowTest, TheBuiltInSimulatedSpectrometerIsAnsweredAsTheSpectraItDelivers)
{
    // This fixture attaches no SDK device, which is what makes the scan fall back to the built-in
    // spectrometer.
    MainWindow *w = openServing();
    ASSERT_TRUE(w) << "no spectrometer listed";
    DevicePanel *panel = panelsOf(w).devicePanel;
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(0);
    ASSERT_EQ(panel->selectedDeviceKey(), QString("Simulated Spectrometer"));
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    ASSERT_TRUE(remote->startListen(0));
    const QJsonArray steps{
        QJsonObject{{"op", "connect"}},
        controllerSend(17), controllerRead,
        controllerSend(18), controllerRead,
        controllerSend(31), controllerRead,
        controllerSend(6), controllerRead,
    };
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(remote->tcpServer()->serverPort(), steps));
    // The script has no wait_go, so the peer runs to its end without proceed().
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    ASSERT_EQ(frames.size(), 4);
    auto fields = [&](int i) { return frames[i].value("fields").toObject(); };

    const QVector<double> axis = jsonNumbers(fields(2).value("wavelengths"));
    // An empty axis has to stop the test here, or the size comparisons below could pass as 0
    // against 0.
    ASSERT_GT(axis.size(), 0) << "no axis for the simulated spectrometer";
    EXPECT_EQ(fields(0).value("pixel").toInt(), axis.size());
    EXPECT_TRUE(fields(1).value("ready").toBool()) << "a listed spectrometer answered as not ready";
    EXPECT_EQ(frames[3].value("id").toInt(), 6);
    EXPECT_EQ(jsonNumbers(fields(3).value("wavelength")), axis);
    EXPECT_EQ(jsonNumbers(fields(3).value("lightSpectrum")).size(), axis.size());

    // Nothing listed: no pixels and not ready, as before.
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear();
    const QJsonArray again{
        QJsonObject{{"op", "connect"}},
        controllerSend(17), controllerRead,
        controllerSend(18), controllerRead,
    };
    RemoteTest::PythonPeer second;
    // The first controller's script is over, so a second one connects. The server is still
    // listening on the same port and needs no new startListen().
    ASSERT_TRUE(second.startClient(remote->tcpServer()->serverPort(), again));
    ASSERT_TRUE(second.finish()) << second.errors().toStdString();
    const QList<QJsonObject> answers = second.eventsOf("frame");
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].value("fields").toObject().value("pixel").toInt(), 0);
    EXPECT_FALSE(answers[1].value("fields").toObject().value("ready").toBool());
}

} // namespace
