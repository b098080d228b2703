#pragma once

// The automatic exposure's fixture, shared by the search's tests and the dialog's
// (tests/ui/acquisition): simulated devices with one peak and a host that records
// every hand-over.
#include "AcquisitionFixture.h"
#include "acquisition/AutoIntegrationHost.h"
#include "acquisition/AutoIntegrationThread.h"
#include "app/FixedWaits.h"
#include "QueuedWait.h"
#include "ScriptedPrompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <memory>

// The device panel and main window as the automatic exposure reaches them: a
// spectrometer box, with a record of every call and its thread.
class AutoIntegrationHostDouble : public AutoIntegrationHost
{
public:
    AutoIntegrationHostDouble()
    {
        QObject::connect(&combo, &QComboBox::currentTextChanged, &combo,
                         [this](const QString &text) { events << "select " + text; });
    }
    void selectDevice(const QString &key) override { combo.setCurrentText(key); }
    void setIntegrationTimeUs(quint64 us) override
    {
        times << us;
        events << QString("time %1").arg(us);
        callThreads << QThread::currentThread();
    }
    void showTip(const QString &text, int ms) override
    {
        tips << text;
        tipMs << ms;
        callThreads << QThread::currentThread();
    }
    void reloadDeviceSettings() override { ++reloads; }

    QComboBox combo;
    QVector<quint64> times;
    QStringList tips;
    QVector<int> tipMs;
    QStringList events;
    QVector<QThread *> callThreads;
    int reloads = 0;
};

// Integer device of 64 pixels over 400 .. 431.5 nm with one peak on pixel 20:
// its maximum is 1000 + countsPerMs · t[ms], up to 65535.
inline ZelSimDeviceScript autoIntegrationPeakDevice(const QByteArray &serial, double countsPerMs)
{
    ZelSimDeviceScript s;
    s.channels = { { "SIM2048", serial } };
    s.pixelCount = 64;
    s.wavelengthPolynomial = { 400.0, 0.5 };
    s.darkLevel = 1000.0;
    s.darkSlope = 0.0;
    if (countsPerMs > 0)
        s.peaks = { { 410.0, 2.0, countsPerMs } };
    return s;
}

class AutoIntegrationTest : public AcquisitionFixture
{
protected:
    static constexpr int Ceiling = 120000;

    void SetUp() override
    {
        AcquisitionFixture::SetUp();
        FixedWaits::setScale(0.01);
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        thread.reset();
        Prompter::setInstance(nullptr);
        AcquisitionFixture::TearDown();
    }

    QString open(int index, double countsPerMs)
    {
        const QString key = openUsb(
            index, autoIntegrationPeakDevice(QByteArray("SIB~AUTO000") + QByteArray::number(index), countsPerMs));
        gui.combo.addItem(key);
        return key;
    }

    void makeThread()
    {
        thread = std::make_unique<AutoIntegrationThread>(gui);
        QObject::connect(thread.get(), &AutoIntegrationThread::spectrmData, &gui.combo,
                         [this](QString key, uint us, QVector<double> x, QVector<double> y) {
                             trialKeys << key;
                             trialTimes << us;
                             trialSizes << qMakePair(x.size(), y.size());
                         });
    }

    // Runs the search to its end while this thread's events (the hand-overs) run.
    void runToEnd()
    {
        AutoIntegrationThread *t = thread.get();
        ASSERT_TRUE(waitQueued(t, &QThread::finished, Ceiling, [t] { t->start(); })) << "the search did not end";
        QCoreApplication::processEvents();
    }

    ScriptedPrompter prompter;
    AutoIntegrationHostDouble gui;
    std::unique_ptr<AutoIntegrationThread> thread;
    QStringList trialKeys;
    QVector<uint> trialTimes;
    QVector<QPair<int, int>> trialSizes;
};
