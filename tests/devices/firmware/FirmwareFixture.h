#pragma once

#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "devices/firmware/VtFirmwareUpgradesThread.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <vector>

// A simulated spectrometer with its firmware receiver switched on, a private
// settings store holding the test passphrase, and upgrade files made by the
// independent Python generator next to this file.
class FirmwareFixture : public SimulatedSdkFixture
{
protected:
    static constexpr const char *Passphrase = "QWERTY20240101";  // six capitals, eight digits
    static constexpr int DeviceIndex = 0;

    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        settings = std::make_unique<SettingsSandbox>("firmware-settings");
        settings->store()->setFirmwarePassphrase(Passphrase);
        key = openUsb(DeviceIndex, ZelSimDeviceScript());
        ASSERT_FALSE(key.isEmpty());
        sdk->enableFirmwareReceiver(DeviceIndex, true);
        dir = TestSupport::makeTempDir("firmware");
    }
    void TearDown() override
    {
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    // Bytes 0, 1, 2, ... (mod 251), so a misplaced chunk shows.
    static QByteArray pattern(int size, int seed)
    {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 7 + seed) % 251);
        return b;
    }

    // Writes an upgrade file of the two parts; options go to the generator. Empty on failure.
    QString makeFile(const QString &name, const QByteArray &part1, const QByteArray &part2,
                     const QStringList &options = {}, const QString &passphrase = Passphrase)
    {
        const QString p1 = dir + "/" + name + ".part1";
        const QString p2 = dir + "/" + name + ".part2";
        for (const auto &[path, bytes] : {std::pair{p1, part1}, std::pair{p2, part2}}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return QString();
        }
        const QString out = dir + "/" + name;
        QProcess py;
        py.start("/usr/bin/python3", QStringList{TestSupport::sourceDir() + "/tests/devices/firmware/make_firmware.py",
                                                 out, passphrase, p1, p2} + options);
        if (!py.waitForFinished(120000) || py.exitStatus() != QProcess::NormalExit || py.exitCode() != 0) {
            ADD_FAILURE() << "generator failed: " << py.readAllStandardError().toStdString();
            return QString();
        }
        return out;
    }

    struct Run
    {
        std::vector<int> progress;
        QStringList statuses;
        int lastProgress() const { return progress.empty() ? -1 : progress.back(); }
    };

    // Runs one upgrade to its end and collects its signals in order.
    Run upgrade(const QString &deviceKey, const QString &path)
    {
        Run run;
        VtFirmwareUpgradesThread thread(deviceKey, path);
        QSignalSpy progress(&thread, &VtFirmwareUpgradesThread::transmitProgress);
        QSignalSpy status(&thread, &VtFirmwareUpgradesThread::transmitStatus);
        thread.start();
        EXPECT_TRUE(thread.wait(TestSupport::waitCeilingMs));
        for (const QList<QVariant> &args : progress)
            run.progress.push_back(args.at(0).toInt());
        for (const QList<QVariant> &args : status)
            run.statuses << args.at(0).toString();
        return run;
    }

    // The packets the device took on endpoint 1.
    QVector<QByteArray> packetsOut() const
    {
        return sdk->rawOutput(DeviceIndex, VtFirmwareUpgradesThread::OutEndpoint);
    }

    std::unique_ptr<SettingsSandbox> settings;
    QString key;
    QString dir;
};
