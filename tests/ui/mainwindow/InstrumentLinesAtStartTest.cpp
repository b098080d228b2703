// The start-up laser scan of the program, started from outside as an operator would, with every
// serial instrument of the bench on a pseudo-terminal of its own: the power supply, the
// temperature stage and the serial spectrometer (none of them connected in this run, each with
// the line it last worked on stored) and the stage (its line stored, its kind chosen), and the
// laser last in the port list. The scan finds the laser on its own line and writes nothing to any
// other instrument's line, from the start to the end of the run.
#include "SerialDeviceSimulator.h"
#include "TestSupport.h"
#include "WalkBuild.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTcpServer>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

struct Instrument
{
    const char *name;
    const char *script;
    // Where its line is stored: a soft.ini key, or the registry's value.
    const char *softKey;
    const char *registryKey;
    // Nothing at all may reach a line whose instrument is not connected; a stage that connects at
    // start talks to its own line, but no laser frame may be among what it gets.
    bool silent;
};

const Instrument Instruments[] = {
    {"power supply", "tests/accessories/it6322a_supply_device.py", "Ports/power_supply_port", nullptr, true},
    {"temperature stage", "tests/accessories/temperature_stage_device.py", "Ports/temperature_stage_port", nullptr,
     true},
    {"serial spectrometer", "tests/devices/spectrometer/serial_spectrometer_device.py",
     "Ports/serial_spectrometer_port", nullptr, true},
    {"stage", "tests/imaging/stepper_controller_device.py", nullptr, "MotorCom", false},
};

// Frames of the two laser command sets: the USB-to-serial module's (handshake, emission on, off)
// and the serial-port laser's (query, emission on, off).
const QByteArray LaserFrames[] = {
    QByteArray("\xBD\xDE\xBE", 3),
    QByteArray("\xBD\xA1\xBE", 3),
    QByteArray("\xBD\xA2\xBE", 3),
    QByteArray("\x81\x10\x02\x02\x81\x11", 6),
    QByteArray("\x81\x10\x00\x01\x01\x81\x11", 7),
    QByteArray("\x81\x10\x00\x00\x00\x81\x11", 7),
};

QString laserFrameIn(const QByteArray &bytes)
{
    for (const QByteArray &frame : LaserFrames)
        if (bytes.contains(frame))
            return QString::fromLatin1(frame.toHex(' '));
    return QString();
}

} // namespace

TEST(InstrumentLinesAtStart, TheLaserScanWritesNothingToAnotherInstrumentsLine)
{
    const WalkBuild built = WalkBuild::ofThisBuild();
    if (!built.present())
        GTEST_SKIP() << "the walk's driver or the analysis service is not part of this build";
    const QString &program = built.program;
    const QString &service = built.service;

    const struct
    {
        const char *name;
        int laserInterface;
        const char *laserScript;
        QByteArray probe;
    } cases[] = {
        {"USB-to-serial laser", 3, "tests/accessories/serial_laser_device.py", QByteArray("\xBD\xDE\xBE", 3)},
        {"laser on a serial port", 2, "tests/accessories/laser532_device.py",
         QByteArray("\x81\x10\x02\x02\x81\x11", 6)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<SerialDeviceSimulator>> peers;
        QStringList ports;
        for (const Instrument &instrument : Instruments) {
            peers.push_back(std::make_unique<SerialDeviceSimulator>());
            ASSERT_TRUE(peers.back()->start(QJsonObject(), instrument.script)) << instrument.name;
            ports << peers.back()->portName();
        }
        SerialDeviceSimulator laser;
        ASSERT_TRUE(laser.start(QJsonObject(), c.laserScript));
        ports << laser.portName();

        const QString root = TestSupport::makeTempDir("instrument-lines");
        for (const char *dir : {"/home", "/data/TarvexPlus", "/config/TarvexPlus", "/cache", "/app/PyService", "/runtime"})
            QDir().mkpath(root + dir);
        ASSERT_TRUE(QFile::copy(service, root + "/app/PyService/socketService"));
        QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ExeOwner);
        {
            QSettings soft(root + "/data/TarvexPlus/soft.ini", QSettings::IniFormat);
            QSettings registry(root + "/config/TarvexPlus/registry.ini", QSettings::IniFormat);
            for (int i = 0; i < int(std::size(Instruments)); ++i) {
                if (Instruments[i].softKey)
                    soft.setValue(Instruments[i].softKey, ports[i]);
                if (Instruments[i].registryKey)
                    registry.setValue(Instruments[i].registryKey, ports[i]);
            }
            // The serial stepper stage with one axis.
            soft.setValue("motoraxistype", 1);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", root + "/home");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-session-bus");
        env.insert("TARVEX_APP_DIR", root + "/app");
        env.insert("TARVEX_SIM_DEVICES", TestSupport::sourceDir() + "/resources/sim/default.json");
        env.insert("TARVEX_EXTRA_SERIAL_PORTS", ports.join(':'));
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            env.insert("TARVEX_ANALYSIS_PORT", QString::number(probe.serverPort()));
        }
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(program, {"--laser-on", "--scan-only", "--laser-interface", QString::number(c.laserInterface)});
        ASSERT_TRUE(run.waitForStarted(TestSupport::waitCeilingMs));
        QByteArray said;
        const bool listed = TestSupport::waitFor([&] {
            said += run.readAllStandardOutput();
            return said.contains("laser listed") || said.contains("failed") || run.state() == QProcess::NotRunning;
        }, 5 * TestSupport::waitCeilingMs);
        EXPECT_TRUE(listed && said.contains("laser listed")) << said.constData();
        // The scan reached the laser on its line.
        EXPECT_TRUE(TestSupport::waitFor([&] { return laser.bytesSent().contains(c.probe); }))
            << laser.bytesSent().toHex(' ').constData();

        // The whole run, its shutdown too, is looked at.
        ::kill(pid_t(run.processId()), SIGTERM);
        if (!run.waitForFinished(5 * TestSupport::waitCeilingMs)) {
            run.kill();
            run.waitForFinished();
        }
        for (int i = 0; i < int(std::size(Instruments)); ++i) {
            const QByteArray got = peers[std::size_t(i)]->bytesSent();
            EXPECT_EQ(laserFrameIn(got), QString()) << Instruments[i].name;
            if (Instruments[i].silent) {
                EXPECT_TRUE(got.isEmpty()) << Instruments[i].name << ": " << got.toHex(' ').constData();
            }
        }
    }
}
