#pragma once

#include "app/FixedWaits.h"
#include "SerialDeviceSimulator.h"
#include "accessories/SerialPortThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QObject>
#include <QVector>

// What one worker reported, in the order it arrived in the test's thread
// (queued, like the window receives it).
class StageEvents : public QObject
{
public:
    struct Event {
        bool isState = false;
        QString message; // errMsg
        QString model;   // stateUpdate
        float target = 0.0f;
        float actual = 0.0f;
        bool on = false;
    };

    explicit StageEvents(SerialPortThread *worker)
    {
        connect(worker, &SerialPortThread::errMsg, this,
                [this](const QString &m) { Event e; e.message = m; events.push_back(e); },
                Qt::QueuedConnection);
        connect(worker, &SerialPortThread::stateUpdate, this,
                [this](const QString &model, float target, float actual, bool on) {
                    Event e;
                    e.isState = true;
                    e.model = model;
                    e.target = target;
                    e.actual = actual;
                    e.on = on;
                    events.push_back(e);
                },
                Qt::QueuedConnection);
    }

    int states() const
    {
        int n = 0;
        for (const Event &e : events)
            n += e.isState ? 1 : 0;
        return n;
    }
    Event lastState() const
    {
        for (int i = events.size() - 1; i >= 0; --i)
            if (events[i].isState)
                return events[i];
        return Event();
    }
    QStringList messages() const
    {
        QStringList out;
        for (const Event &e : events)
            if (!e.isState)
                out << e.message;
        return out;
    }
    // Waits until n more states than now have arrived.
    bool waitForMoreStates(int n)
    {
        const int target = states() + n;
        return TestSupport::waitFor([&] { return states() >= target; });
    }
    bool waitForMessage(const QString &m)
    {
        return TestSupport::waitFor([&] { return messages().contains(m); });
    }

    QVector<Event> events;
};

// A temperature stage script on a pseudo-terminal and helpers to read its log.
class StageFixture : public ::testing::Test
{
protected:
    void TearDown() override { FixedWaits::setScale(1.0); }

    void startStage(const QJsonObject &config = QJsonObject())
    {
        ASSERT_TRUE(sim.start(config, "tests/accessories/temperature_stage_device.py"));
    }
    // The commands the stage received, without their time stamps.
    QStringList commands() const
    {
        QStringList out;
        for (const QString &line : sim.requests())
            out << line.section(' ', 1);
        return out;
    }
    // The arrival time in seconds of the first command equal to text; -1 when none came.
    double arrival(const QString &text) const
    {
        for (const QString &line : sim.requests())
            if (line.section(' ', 1) == text)
                return line.section(' ', 0, 0).toDouble();
        return -1.0;
    }
    bool waitForCommand(const QString &text) const
    {
        return TestSupport::waitFor([&] { return commands().contains(text); });
    }

    SerialDeviceSimulator sim;
};
