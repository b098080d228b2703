#include "platform/serialport/SerialPort.h"

#include "platform/serialport/LineOffCommands.h"
#include "platform/serialport/SerialPortError.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// A device that keeps sending while nobody reads cannot grow our buffer without end.
constexpr qint64 ReadBufferLimit = 1 << 20;

QString hardwareIdOf(const QSerialPortInfo &info)
{
    if (!info.hasVendorIdentifier() || !info.hasProductIdentifier())
        return QString();
    QString id = QString("USB VID:PID=%1:%2")
                     .arg(info.vendorIdentifier(), 4, 16, QChar('0'))
                     .arg(info.productIdentifier(), 4, 16, QChar('0'));
    if (!info.serialNumber().isEmpty())
        id += " SNR=" + info.serialNumber();
    return id;
}
}

// The thread the Qt port object lives in while the port is open. It runs an
// event loop, so the port takes bytes in between operations, and runs the jobs
// of other threads one at a time. A job is handed over through a mutex and a
// condition variable, and the loop is woken through an eventfd that a socket
// notifier made in this thread watches: nothing crosses threads through Qt's
// event queue, so every hand-over is one a race checker sees.
class SerialPort::PortThread : public QThread
{
public:
    PortThread() : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { setObjectName("serial port"); }
    ~PortThread() override
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    // Starts the thread and waits until its loop watches for jobs; false when it cannot.
    bool begin()
    {
        if (wakeFd < 0)
            return false;
        start();
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return state != State::Starting; });
        return state == State::Running;
    }

    // Runs job in this thread; returns when it has returned.
    void execute(const std::function<void()> &job)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pending = &job;
        const uint64_t ticket = ++requested;
        wake();
        changed.wait(lock, [this, ticket] { return served >= ticket; });
    }

    // Ends the loop and waits for the thread.
    void end()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (state == State::Running) {
            stopRequested = true;
            wake();
            changed.wait(lock, [this] { return state == State::Ended; });
        }
        lock.unlock();
        wait();
    }

protected:
    void run() override
    {
        // Made here, so the notifier and its events belong to this thread alone.
        class Waker : public QSocketNotifier
        {
        public:
            Waker(int fd, PortThread *owner) : QSocketNotifier(fd, QSocketNotifier::Read), owner(owner) {}

        protected:
            bool event(QEvent *e) override
            {
                if (e->type() != QEvent::SockAct)
                    return QSocketNotifier::event(e);
                owner->serve();
                return true;
            }

        private:
            PortThread *owner;
        };
        {
            Waker waker(wakeFd, this);
            {
                std::lock_guard<std::mutex> lock(mutex);
                state = State::Running;
                changed.notify_all();
            }
            exec();
        }
        // Notified under the lock: end() may destroy this object as soon as it
        // sees the state, so nothing here may touch it after the unlock.
        std::lock_guard<std::mutex> lock(mutex);
        state = State::Ended;
        changed.notify_all();
    }

private:
    enum class State { Starting, Running, Ended };

    void wake()
    {
        const uint64_t one = 1;
        // Only a full counter (2^64 - 2 wake-ups unread) refuses; a wake-up is pending then anyway.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    void serve()
    {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t taken = ::read(wakeFd, &count, sizeof count);
        std::unique_lock<std::mutex> lock(mutex);
        // Taken before it runs: a job that waits inside Qt could let this run again.
        if (const std::function<void()> *job = std::exchange(pending, nullptr)) {
            lock.unlock();
            (*job)();
            lock.lock();
            ++served;
            changed.notify_all();
        }
        if (stopRequested)
            quit();
    }

    const int wakeFd;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Starting;                     // guarded by mutex
    const std::function<void()> *pending = nullptr;    // guarded by mutex
    uint64_t requested = 0;                            // guarded by mutex
    uint64_t served = 0;                               // guarded by mutex
    bool stopRequested = false;                        // guarded by mutex
};

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

namespace {
std::mutex comingPortsMutex;
std::shared_future<QStringList> &comingPorts()
{
    static std::shared_future<QStringList> names;
    return names;
}
} // namespace

void SerialPort::setComingPorts(std::shared_future<QStringList> names)
{
    std::lock_guard<std::mutex> lock(comingPortsMutex);
    comingPorts() = std::move(names);
}

QList<SerialPortInfo> SerialPort::listPorts()
{
    std::shared_future<QStringList> coming;
    {
        std::lock_guard<std::mutex> lock(comingPortsMutex);
        coming = comingPorts();
    }
    const QStringList later = coming.valid() ? coming.get() : QStringList();
    QList<SerialPortInfo> ports;
    QSet<QString> seen;
    // Tests run on machines whose own serial lines carry other equipment: with
    // TARVEX_SYSTEM_SERIAL_PORTS=0 only the ports offered below are listed, so no test writes to
    // a line it did not open itself.
    const bool systemPorts = qgetenv("TARVEX_SYSTEM_SERIAL_PORTS") != "0";
    const QList<QSerialPortInfo> system = systemPorts ? QSerialPortInfo::availablePorts() : QList<QSerialPortInfo>();
    for (const QSerialPortInfo &info : system) {
        const QString location = info.systemLocation();
        if (seen.contains(location))
            continue;
        seen.insert(location);
        ports.append(SerialPortInfo{location, info.description(), hardwareIdOf(info)});
    }
    const QString extra = QString::fromLocal8Bit(qgetenv("TARVEX_EXTRA_SERIAL_PORTS"));
    for (const QString &entry : extra.split(':', Qt::SkipEmptyParts) + later) {
        const QString location = entry.trimmed();
        if (location.isEmpty() || seen.contains(location))
            continue;
        seen.insert(location);
        ports.append(SerialPortInfo{location, QString(), QString()});
    }
    return ports;
}

QStringList SerialPort::listPortNames()
{
    QStringList names;
    for (const SerialPortInfo &info : listPorts())
        names.append(info.portName);
    return names;
}

namespace {

// The ports the lines of this process hold open, with how many lines hold each.
std::mutex portsInUseMutex;
QHash<QString, int> &portsInUse()
{
    static QHash<QString, int> held;
    return held;
}

// The sources of the ports instruments own, by owner.
QHash<QString, std::function<QStringList()>> &configuredPorts()
{
    static QHash<QString, std::function<QStringList()>> sources;
    return sources;
}

} // namespace

QStringList SerialPort::listFreePortNames()
{
    return withoutPortsInUse(listPortNames());
}

QStringList SerialPort::withoutPortsInUse(const QStringList &names)
{
    return withoutPortsInUse(names, QString());
}

QStringList SerialPort::withoutPortsInUse(const QStringList &names, const QString &owner)
{
    QList<std::function<QStringList()>> sources;
    {
        std::lock_guard<std::mutex> lock(portsInUseMutex);
        for (auto it = configuredPorts().cbegin(); it != configuredPorts().cend(); ++it)
            if (owner.isEmpty() || it.key() != owner)
                sources.append(it.value());
    }
    // Asked outside the lock: a source reads the settings store, which takes its own.
    QStringList configured;
    for (const std::function<QStringList()> &source : sources)
        configured += source();
    std::lock_guard<std::mutex> lock(portsInUseMutex);
    QStringList free;
    for (const QString &name : names)
        if (!portsInUse().contains(name) && !configured.contains(name))
            free.append(name);
    return free;
}

std::mutex &SerialPort::lineSearchMutex()
{
    static std::mutex searching;
    return searching;
}

void SerialPort::setConfiguredPortsSource(const QString &owner, std::function<QStringList()> source)
{
    std::lock_guard<std::mutex> lock(portsInUseMutex);
    if (source)
        configuredPorts().insert(owner, std::move(source));
    else
        configuredPorts().remove(owner);
}

void SerialPort::claimPort(const QString &name)
{
    if (name.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(portsInUseMutex);
    ++portsInUse()[name];
}

void SerialPort::releasePort(const QString &name)
{
    std::lock_guard<std::mutex> lock(portsInUseMutex);
    auto it = portsInUse().find(name);
    if (it == portsInUse().end())
        return;
    if (--it.value() <= 0)
        portsInUse().erase(it);
}

void SerialPort::setPortName(const QString &portName)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    name = portName;
}

QString SerialPort::portName() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return name;
}

void SerialPort::setBaudRate(int rate)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    baud = rate;
}

int SerialPort::baudRate() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return baud;
}

void SerialPort::setDataBits(int bits)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    dataBits = bits;
}

void SerialPort::setParity(Parity p)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    parity = p;
}

void SerialPort::setStopBits(int bits)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    stopBits = bits;
}

void SerialPort::setTimeouts(int readMs, int writeMs)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    readTimeoutMs = readMs < 0 ? 0 : readMs;
    writeTimeoutMs = writeMs < 0 ? 0 : writeMs;
}

void SerialPort::runInPortThread(const std::function<void()> &job) const
{
    if (QThread::currentThread() == thread.get()) {
        job();
        return;
    }
    thread->execute(job);
}

void SerialPort::open()
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    if (port)
        throw SerialPortError("serial port already open");
    QString portName;
    int rate, bits, stop;
    Parity par;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        portName = name;
        rate = baud;
        bits = dataBits;
        stop = stopBits;
        par = parity;
    }
    if (portName.isEmpty())
        throw SerialPortError("serial port has no name");

    thread = std::make_unique<PortThread>();
    if (!thread->begin()) {
        thread.reset();
        throw SerialPortError(("cannot open serial port " + portName + ": no thread for it").toStdString());
    }

    QString error;
    QSerialPort *opened = nullptr;
    runInPortThread([&] {
        auto *p = new QSerialPort;
        p->setPortName(portName);
        p->setReadBufferSize(ReadBufferLimit);
        bool ok = p->open(QIODevice::ReadWrite);
        // Line settings after opening: Qt applies them to the open descriptor.
        ok = ok && p->setBaudRate(rate);
        ok = ok && p->setDataBits(bits == 5 ? QSerialPort::Data5 : bits == 6 ? QSerialPort::Data6
                                  : bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
        ok = ok && p->setParity(par == EvenParity ? QSerialPort::EvenParity
                                : par == OddParity ? QSerialPort::OddParity : QSerialPort::NoParity);
        ok = ok && p->setStopBits(stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        ok = ok && p->setFlowControl(QSerialPort::NoFlowControl);
        if (!ok) {
            error = p->errorString();
            if (p->isOpen())
                p->close();
            delete p;
            return;
        }
        opened = p;
    });
    if (!opened) {
        stopPortThread();
        throw SerialPortError(("cannot open serial port " + portName + ": " + error).toStdString());
    }
    port = opened;
    claimedName = portName;
    claimPort(claimedName);
}

bool SerialPort::isOpen() const
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    return port != nullptr;
}

void SerialPort::close()
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    if (!thread)
        return;
    // The published duplicate goes before the line does: nobody writes to a closed line's number.
    LineOffCommands::withdraw(this);
    runInPortThread([this] {
        if (port) {
            port->close();
            delete port;
        }
        port = nullptr;
    });
    stopPortThread();
    if (!claimedName.isEmpty()) {
        releasePort(claimedName);
        claimedName.clear();
    }
}

bool SerialPort::publishOffCommand(const QByteArray &command)
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    if (!port)
        return false;
    bool published = false;
    runInPortThread([&] {
        published = LineOffCommands::publish(this, int(port->handle()), command.constData(), std::size_t(command.size()));
    });
    offWritesTold = 0;
    return published;
}

int SerialPort::takeOffCommandsWrittenOutside()
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    const unsigned now = LineOffCommands::writesOf(this);
    // A fresh publication starts its count again.
    const int written = now >= offWritesTold ? int(now - offWritesTold) : int(now);
    offWritesTold = now;
    return written;
}

void SerialPort::stopPortThread()
{
    thread->end();
    thread.reset();
}

void SerialPort::requireOpen() const
{
    if (!port)
        throw SerialPortError("serial port is not open");
}

QByteArray SerialPort::read(int maxBytes)
{
    return readWaiting(maxBytes, true);
}

QByteArray SerialPort::readAvailable(int maxBytes)
{
    return readWaiting(maxBytes, false);
}

QByteArray SerialPort::readWaiting(int maxBytes, bool untilAll)
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    requireOpen();
    int timeout;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        timeout = readTimeoutMs;
    }
    QByteArray data;
    QString error;
    runInPortThread([&] {
        QDeadlineTimer deadline(timeout);
        while ((untilAll ? port->bytesAvailable() < maxBytes : port->bytesAvailable() == 0) && !deadline.hasExpired()) {
            if (!port->waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        data = port->read(maxBytes);
        if (port->error() == QSerialPort::ResourceError)
            error = port->errorString();
    });
    if (!error.isEmpty() && data.isEmpty())
        throw SerialPortError(("serial read failed: " + error).toStdString());
    return data;
}

void SerialPort::write(const QByteArray &bytes)
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    requireOpen();
    int timeout;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        timeout = writeTimeoutMs;
    }
    QString error;
    runInPortThread([&] {
        if (port->write(bytes) != bytes.size()) {
            error = port->errorString();
            return;
        }
        QDeadlineTimer deadline(timeout);
        while (port->bytesToWrite() > 0) {
            if (deadline.hasExpired() || !port->waitForBytesWritten(int(deadline.remainingTime()))) {
                error = port->bytesToWrite() > 0 ? QString("write time-out") : QString();
                break;
            }
        }
    });
    if (!error.isEmpty())
        throw SerialPortError(("serial write failed: " + error).toStdString());
}

int SerialPort::bytesAvailable()
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    requireOpen();
    qint64 n = 0;
    runInPortThread([&] { n = port->bytesAvailable(); });
    return int(n);
}

void SerialPort::flushInput()
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    requireOpen();
    runInPortThread([&] {
        // Bytes the kernel holds and bytes Qt has already taken in both go.
        port->clear(QSerialPort::Input);
        port->readAll();
    });
}

bool SerialPort::setDataTerminalReady(bool on)
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    requireOpen();
    bool ok = false;
    runInPortThread([&] { ok = port->setDataTerminalReady(on); });
    return ok;
}

bool SerialPort::setRequestToSend(bool on)
{
    std::lock_guard<std::recursive_mutex> op(opMutex);
    requireOpen();
    bool ok = false;
    runInPortThread([&] { ok = port->setRequestToSend(on); });
    return ok;
}
