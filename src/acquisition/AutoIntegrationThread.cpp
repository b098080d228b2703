/*
 * Runs the exposure search for one spectrometer after another in the worker thread. For each
 * device a measuring callback sets a trial time, reads a spectrum and returns its maximum to
 * IntegrationTimeSearch, which picks the next trial. Results reach the host through calls posted
 * to the thread that owns this object, so that thread must keep handling events while a search
 * runs. The stop flag is shared by the destructor, the search and the device loop.
 */
#include "acquisition/AutoIntegrationThread.h"

#include "acquisition/AutoIntegrationHost.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "acquisition/IntegrationTimeSearch.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaType>

#include <cstdint>

AutoIntegrationThread::AutoIntegrationThread(AutoIntegrationHost &host, QObject *parent)
    : QThread(parent), host(host)
{
    // The trial spectra travel queued to the dialog.
    qRegisterMetaType<QVector<double>>("QVector<double>");
}

AutoIntegrationThread::~AutoIntegrationThread()
{
    stopRequested.store(true);
    while (!wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString AutoIntegrationThread::doneText(const QString &key)
{
    return tr("光谱仪%1积分时间调整完成。").arg(key);
}

QString AutoIntegrationThread::failedText(const QString &key)
{
    return tr("光谱仪%1自动调整积分时间失败!").arg(key);
}

void AutoIntegrationThread::settle() const
{
    // FixedWaits may give a wait of zero or less, in which case there is no sleep.
    const int ms = FixedWaits::ms(SettleMs);
    if (ms > 0)
        QThread::msleep(ms);
}

void AutoIntegrationThread::run()
{
    qRegisterMetaType<uint64_t>("uint64_t");
    const QStringList keys = SpectrometerManager::getInstance()->getDeviceKeys();
    for (const QString &key : keys) {
        searchDevice(key);
        if (stopRequested.load())
            break;
    }
    // Cleared on the way out, so a later run of the same object does not begin with the old stop.
    stopRequested.store(false);
}

void AutoIntegrationThread::searchDevice(const QString &key)
{
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    QVector<double> wavelengths;
    manager->getWavelengths(key, wavelengths);
    const IntegrationTimeSearch::State start =
        IntegrationTimeSearch::startState(ConfigManager::getInstance()->getUsIntegration(key));

    // A device that splits long integrations itself would hide the single
    // frame's count: splitting is off for the search and comes back after it.
    bool restoreSegmental = false;
    int16_t segmentalMode = 0;
    int sliceUs = 0;
    if (manager->getDeviceInfo(key).hardSegmentalCapable == 1) {
        // Mode and slice are read before the switch-off, because they are what is put back after
        // the search.
        manager->getLongIntegration(key, &segmentalMode, &sliceUs);
        manager->setLongIntegration(key, SegmentalDisabled, sliceUs);
        restoreSegmental = true;
    }

    const IntegrationTimeSearch::Measure measure = [&](int us) {
        manager->setIntegrationTime(key, uint32_t(us));
        settle();
        QVector<double> spectrum;
        manager->getFormattedSpectrum(key, spectrum, false);
        Q_EMIT spectrmData(key, uint(us), wavelengths, spectrum);
        return IntegrationTimeSearch::maximumOf(spectrum);
    };
    // The target is loaded once per device: a change made during a search counts from the next
    // device on. The stop flag is read afresh at each call.
    const IntegrationTimeSearch::Result result = IntegrationTimeSearch::run(
        start, targetIntensity.load(), measure, [this] { return stopRequested.load(); });

    // Comes before the return for a stopped search, so a stop also gives the device its splitting
    // mode back.
    if (restoreSegmental)
        manager->setLongIntegration(key, segmentalMode, sliceUs);
    if (result.outcome == IntegrationTimeSearch::Outcome::Stopped)
        return;

    // The host is called in this object's thread. The selection and the time wait
    // there until taken, so the next device's search starts on the panel's new state;
    // a tip does not wait.
    AutoIntegrationHost &gui = host;
    if (result.outcome == IntegrationTimeSearch::Outcome::Found) {
        // Blocking works because run() executes in the worker while this object belongs to another
        // thread; called from the owning thread itself, it would deadlock.
        QMetaObject::invokeMethod(this, [&gui, key] { gui.selectDevice(key); }, Qt::BlockingQueuedConnection);
        settle();
        const quint64 us = quint64(result.us);
        QMetaObject::invokeMethod(this, [&gui, us] { gui.setIntegrationTimeUs(us); }, Qt::BlockingQueuedConnection);
        const QString tip = doneText(key);
        // The text is captured by value, since this function may have returned by the time the tip
        // is shown.
        QMetaObject::invokeMethod(this, [&gui, tip] { gui.showTip(tip, TipMs); }, Qt::QueuedConnection);
    } else {
        const QString tip = failedText(key);
        QMetaObject::invokeMethod(this, [&gui, tip] { gui.showTip(tip, TipMs); }, Qt::QueuedConnection);
    }
}
