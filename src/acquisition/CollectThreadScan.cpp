// The scan task of the acquisition thread: network probe, spectrometers, lasers.
#include "acquisition/CollectThread.h"

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"
#include "app/ConfigManager.h"
#include "acquisition/DirectLinkAddress.h"
#include "app/FixedWaits.h"
#include "acquisition/LaserSerialPortDriver.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/SerialLaserDriver.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "acquisition/UsbLaserDriver.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThreadPool>

#include <cstdint>
#include <cstring>
#include <limits>

// Shown by default: whoever starts the program sees what was found burning and what was done.
Q_LOGGING_CATEGORY(foundEmissionLog, "tarvex.lights.found", QtInfoMsg)

namespace {

constexpr int NetworkSpectrometerPort = 8888;
// How long the tip about a laser found emitting stays.
constexpr int FoundEmissionTipMs = 8000;
constexpr const char *NetworkSpectrometerModel = "LX8840";
constexpr int ProbeConnectWaitMs = 300;
// The rate the device panel opens a serial spectrometer at: the scan asks its lines at the same.
constexpr int SerialSpectrometerScanBaud = 115200;
// Host numbers probed on the direct-link subnet.
constexpr int FirstProbedHost = 10;
constexpr int LastProbedHost = 254;

// Text of a zero-filled driver buffer, whether or not the driver terminated it.
QString bufferText(const char *buffer, size_t size)
{
    return QString::fromLatin1(buffer, int(strnlen(buffer, size)));
}

} // namespace

int CollectThread::scanSpectrometers()
{
    bool sdkDevices = false;
    const QStringList list = openSpectrometers(&sdkDevices);
    if (scansEnded.load())
        return 0;
    if (sdkDevices)
        applyStoredIntegrationTimes(list);
    if (scansEnded.load())
        return 0;
    Q_EMIT deviceSpecFound(list);
    return deviceCount.load();
}

void CollectThread::scanSpectrometersAndLasers()
{
    bool sdkDevices = false;
    const QStringList spectrometers = openSpectrometers(&sdkDevices);
    if (scansEnded.load())
        return;
    // A laser a killed run left emitting is switched off first, before the spectrometers take
    // their settling pauses; both lists are told once the pauses are over, in their order.
    int found = 0;
    const QStringList lasers = checkLasers(&found);
    if (scansEnded.load())
        return;
    if (sdkDevices)
        applyStoredIntegrationTimes(spectrometers);
    if (scansEnded.load())
        return;
    Q_EMIT deviceSpecFound(spectrometers);
    Q_EMIT deviceLaserFound(lasers);
}

QStringList CollectThread::openSpectrometers(bool *sdkDevices)
{
    *sdkDevices = false;
    ConfigManager *config = ConfigManager::getInstance();
    const QString prefix = DirectLinkAddress::validPrefix(config->getDirectLinkSubnet());
    QStringList addresses;
    for (int host = FirstProbedHost; host <= LastProbedHost; ++host)
        addresses.append(prefix + '.' + QString::number(host));

    if (DirectLinkAddress::get().isNull()) {
        // Without a direct-link card every probe ends at once: no thread is started for them.
        for (const QString &ip : addresses)
            probeNetworkAddress(ip);
    } else {
        // The probes wait on connects: they run side by side in a pool of their own, whose
        // threads end with the scan instead of idling in the program's shared pool.
        QThreadPool probes;
        probes.setMaxThreadCount(qMax(50, QThread::idealThreadCount()));
        // Each probe reads its address from the list, which outlives the pool: a copy in the
        // task would be made here and freed on a pool thread, a hand-over inside Qt's pool.
        for (int i = 0; i < addresses.size(); ++i)
            probes.start([&addresses, i] { probeNetworkAddress(addresses.at(i)); });
        probes.waitForDone();
    }

    // Between the steps a shutdown may have begun: it closes what this scan opened once
    // the scan has ended, so nothing opened here may start more work or be listed.
    if (scansEnded.load())
        return {};
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    QStringList opened;
    manager->openAllSpectrometers(opened);
    if (scansEnded.load())
        return {};
    QStringList list = manager->getDeviceKeys();
    int n = list.size();
    *sdkDevices = n >= 1;
    if (n >= 1)
        manager->startCorrectionCoefReader();
    if (n >= 2) {
        QVector<double> splicePoints;
        for (int i = 1; i < n; ++i)
            splicePoints.append(config->getSplicePoint(i));
        list = orderBySynchronisedSet(splicePoints, list);
    }
    if (n == 0) {
        // A line is offered as a spectrometer only once one answered on it: the machine's own
        // lines (a PC's /dev/ttyS0) and other instruments' lines are no spectrometers.
        const QStringList ports = SerialSpectrometer::answeringPorts(SerialSpectrometer::listSerialPorts(),
                                                                     SerialSpectrometerScanBaud);
        if (scansEnded.load())
            return {};
        list = QStringList { QStringLiteral("Simulated Spectrometer") } + ports;
        n = list.size();
        if (!ports.isEmpty())
            sourceKind.store(SourceSerial);
    }
    // The count is in force before the list is told: the panel's first writes to the listed
    // devices (queued to the GUI thread) go through this thread and need it.
    deviceCount.store(n);
    sink->setDeviceCount(n);
    return list;
}

void CollectThread::applyStoredIntegrationTimes(const QStringList &keys)
{
    // The panel sends these same times as soon as the list reaches it; each new time holds only
    // after the device's pause, and on the GUI thread that pause froze the window (the first
    // question to the operator with it) once per spectrometer. Sent from here, the panel's own
    // send finds the time in force and returns at once, and the devices see the same writes.
    ConfigManager *config = ConfigManager::getInstance();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    for (const QString &key : keys) {
        if (scansEnded.load())
            return;
        const quint64 us = config->getUsIntegration(key);
        // A stored time the panel refuses (beyond the devices' 32-bit field) is not sent here
        // either: the panel tells the operator so and the device keeps its own.
        if (us > std::numeric_limits<uint32_t>::max())
            continue;
        // A refusal is told by the panel, whose own send meets it again.
        manager->setIntegrationTime(key, uint32_t(us));
    }
}

void CollectThread::probeNetworkAddress(const QString &ip)
{
    const QHostAddress local = DirectLinkAddress::get();
    if (local.isNull()) {
        qDebug().noquote() << QStringLiteral("找不到直连网卡，跳过扫描");
        return;
    }
    QTcpSocket socket;
    if (!socket.bind(local, 0)) {
        qDebug().noquote() << QStringLiteral("绑定失败：") + socket.errorString();
        return;
    }
    socket.connectToHost(ip, NetworkSpectrometerPort);
    if (!socket.waitForConnected(FixedWaits::ms(ProbeConnectWaitMs)))
        return;
    socket.abort();
    SpectrometerManager::getInstance()->addTCPIPv4Device(NetworkSpectrometerModel, ip.toLatin1().constData(),
                                                         NetworkSpectrometerPort);
    qDebug().noquote() << QStringLiteral("发现设备：") + ip;
}

int CollectThread::scanLasers()
{
    int found = 0;
    const QStringList lasers = checkLasers(&found);
    Q_EMIT deviceLaserFound(lasers);
    return found;
}

QStringList CollectThread::checkLasers(int *listed)
{
    QString text;
    int found = 0;
    switch (ConfigManager::getInstance()->getLaser()) {
    case LaserInterfaceOnBoard:
        text = QStringLiteral("ZelSDK Laser");
        found = 1;
        // Each spectrometer the scan opened carries a laser of its own.
        for (const QString &key : SpectrometerManager::getInstance()->getDeviceKeys()) {
            const FixedLightSourceContext spectrometer(key, false);
            switchOffFoundEmission(*createLightSource(LaserInterfaceOnBoard, LaserDrivers(), spectrometer));
        }
        break;
    case LaserInterfaceUsb:
        if (usbLaser) {
            std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
            if (usbLaser->enumerateDevices() > 0) {
                char module[100] = {};
                char serial[100] = {};
                usbLaser->openDevice(0);
                usbLaser->getModule(0, module);
                usbLaser->getSerialNumber(0, serial);
                usbLaser->closeDevice(0, true);
                text = bufferText(module, sizeof module) + '-' + bufferText(serial, sizeof serial);
            }
        }
        break;
    case LaserInterfaceSerialPort:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            switchOffFoundEmission(LaserInterfaceSerialPort);
            int state = 0;
            if (laserSerialPort->isPortOpen())
                laserSerialPort->setEmission(&state, false);
            laserSerialPort->switchOffAndClose();
            if (state == 0)
                text = QStringLiteral("Serial Laser");
            found = 1;
        }
        break;
    case LaserInterfaceUsbToSerial:
        if (serialLaser) {
            std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
            if (serialLaser->enumerateDevices() >= 1) {
                text = QStringLiteral("STM Laser");
                found = 1;
                char module[100] = {};
                char serial[100] = {};
                double wavelength = 0.0;
                serialLaser->openDevice(0);
                switchOffFoundEmission(LaserInterfaceUsbToSerial);
                serialLaser->getLaserModule(0, module);
                serialLaser->getLaserSerialNumber(0, serial);
                serialLaser->getLaserWavelength(0, &wavelength);
                serialLaser->closeDevice(0);
                const QString name = bufferText(module, sizeof module);
                if (!name.isEmpty())
                    text += ',' + QStringLiteral("%1:L%2").arg(name).arg(wavelength);
            }
        }
        break;
    case LaserInterfaceManual:
        text = QStringLiteral("Manual Laser");
        found = 1;
        break;
    default:
        break;
    }
    *listed = found;
    return text.split(',', Qt::KeepEmptyParts);
}

void CollectThread::tellUnconfirmedEnd(LightSourceSession &light)
{
    light.onUnconfirmedEnd([this] {
        showTip(tr("已向激光器发送关闭命令，但激光器没有确认"), FoundEmissionTipMs);
        Q_EMIT acquisitionLaserOffNotConfirmed();
    });
}

void CollectThread::switchOffFoundEmission(int laserInterface)
{
    switchOffFoundEmission(*createLight(laserInterface));
}

void CollectThread::switchOffFoundEmission(LightSource &light)
{
    // The operator's "激光常亮" is kept: a laser held on is the operator's to switch.
    if (LightSourceSession::operatorHoldsALight())
        return;
    const FoundEmission found = light.switchOffFoundEmission();
    const QString name = light.name();
    switch (found.state) {
    case FoundEmission::NotChecked:
    case FoundEmission::Off:
        return;
    case FoundEmission::On:
        if (found.confirmed) {
            qCWarning(foundEmissionLog).noquote() << "laser" << name << "was emitting when opened: switched off";
            showTip(tr("激光器在启动时处于开启状态，已关闭"), FoundEmissionTipMs);
        } else {
            qCWarning(foundEmissionLog).noquote() << "laser" << name << "was emitting when opened: switch-off not confirmed:"
                                                  << found.sent << "sent, no confirmation came from the device;"
                                                  << "came back:" << found.reply;
            showTip(tr("激光器在启动时处于开启状态，已发送关闭命令，但激光器没有确认"), FoundEmissionTipMs);
            Q_EMIT laserOffNotConfirmed();
        }
        return;
    case FoundEmission::Unread:
        if (found.confirmed) {
            qCInfo(foundEmissionLog).noquote() << "laser" << name << "opened: its emission cannot be read,"
                                               << found.sent << "sent and confirmed";
        } else {
            qCWarning(foundEmissionLog).noquote() << "laser" << name << "opened: its emission cannot be read,"
                                                  << "switch-off not confirmed:" << found.sent
                                                  << "sent, no confirmation came from the device;"
                                                  << "came back:" << found.reply;
            // Nobody knows whether it emits: the operator is told, as the log tells it.
            showTip(tr("已向激光器发送关闭命令，但激光器没有确认"), FoundEmissionTipMs);
            Q_EMIT laserOffNotConfirmed();
        }
        return;
    }
}
