/*
 * Turns the controls read at a start into an ordered list of steps and plays that list onto the
 * acquisition thread. The list is built without touching the thread; applying it makes one setter
 * call per step, in list order, so a step's place decides when the thread receives it. The same
 * list can also be read as text or as a count of averaged frames. The laser level is worked out
 * separately from the wavelength and the power text.
 */
#include "measurement/CollectConfiguration.h"

#include "acquisition/CollectThread.h"

#include <algorithm>
#include <limits>

uint16_t laserLevel(double x, const QString &powerText, bool adjust532)
{
    bool ok = false;
    // The conversion fails for empty text, a negative number or anything above 65535, and the
    // level is then 0.
    const quint64 p = powerText.toUShort(&ok);
    quint64 level = ok ? p : 0;
    if ((x > 500.0 && x < 550.0) || (x > 390.0 && x < 450.0)) {
        if (adjust532)
            level *= 5;
    } else if (x > 600.0 && x < 650.0) {
        // With 5000 typed this gives 80000, which the return line holds at 65535; a bare cast to
        // 16 bits would wrap it to 14464.
        level *= 16;
    }
    return uint16_t(std::min<quint64>(level, std::numeric_limits<uint16_t>::max()));
}

QVector<CollectStep> collectConfiguration(const CollectControls &c, int task)
{
    CollectStep integration { CollectStep::IntegrationTime, double(c.integrationUs) };
    integration.segmental = c.segmental;
    // Milliseconds become microseconds, widened to 64 bits before the multiplication: 20 gives
    // 20000.
    integration.sliceUs = qint64(c.maximumSliceMs) * 1000;
    const CollectStep mode { CollectStep::LaserMode,
                             double(c.laserAuto ? CollectThread::LaserAuto : CollectThread::LaserHeld) };
    QVector<CollectStep> steps { integration,
                                 { CollectStep::Boxcar, double(c.boxcar) },
                                 { CollectStep::Average, double(c.hardAverage) },
                                 { CollectStep::SoftAverage, double(c.softAverage) } };
    const bool continuous = task == CollectThread::TaskContinuous || task == CollectThread::TaskSuperSpeed;
    // Other tasks get the laser mode here, ahead of wavelength and power.
    if (!continuous)
        steps.append(mode);
    steps.append({ CollectStep::LaserWavelength, c.laserWavelength });
    steps.append({ CollectStep::LaserPower, double(c.laserPower) });
    if (continuous)
        steps.append(mode);
    steps.append({ CollectStep::Task, double(task) });
    return steps;
}

namespace {
int clampedInt(double v)
{
    // Converting a double outside the range of int is undefined, so the value is held to the
    // limits first. A fraction is cut toward zero: 2.9 becomes 2.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}
}

void applyCollectConfiguration(CollectThread &thread, const QVector<CollectStep> &steps)
{
    for (const CollectStep &s : steps) {
        switch (s.op) {
        case CollectStep::IntegrationTime:
            // Time and slice have different ceilings: the time is held to 0..4294967295 and the
            // slice to the int maximum, so a slice of 3000000 ms (3000000000 us) arrives as
            // 2147483647.
            thread.setIntegrationTime(uint32_t(std::clamp(s.value, 0.0, double(std::numeric_limits<uint32_t>::max()))),
                                      short(s.segmental), clampedInt(double(s.sliceUs)));
            break;
        case CollectStep::Boxcar:
            thread.setBoxcar(clampedInt(s.value));
            break;
        case CollectStep::Average:
            thread.setAverage(clampedInt(s.value));
            break;
        case CollectStep::SoftAverage:
            thread.setSoftAverage(clampedInt(s.value));
            break;
        case CollectStep::LaserMode:
            thread.setLaserMode(clampedInt(s.value));
            break;
        case CollectStep::LaserWavelength:
            thread.setLaserWavelength(s.value);
            break;
        case CollectStep::LaserPower:
            thread.setLaserPower(clampedInt(s.value));
            break;
        case CollectStep::Task:
            thread.setTask(clampedInt(s.value));
            break;
        }
    }
}

QString describeCollectStep(const CollectStep &s)
{
    switch (s.op) {
    case CollectStep::IntegrationTime:
        // The cast prints the time in whole digits; as a double, 2500000 would come out as
        // 2.5e+06. The text shows the step's values before any clamping.
        return QString("setIntegrationTime(%1,%2,%3)").arg(qint64(s.value)).arg(s.segmental).arg(s.sliceUs);
    case CollectStep::Boxcar:
        return QString("setBoxcar(%1)").arg(s.value);
    case CollectStep::Average:
        return QString("setAverage(%1)").arg(s.value);
    case CollectStep::SoftAverage:
        return QString("setSoftAverage(%1)").arg(s.value);
    case CollectStep::LaserMode:
        return QString("laserMode=%1").arg(s.value);
    case CollectStep::LaserWavelength:
        return QString("setLaserWavelength(%1)").arg(s.value);
    case CollectStep::LaserPower:
        return QString("setLaserPower(%1)").arg(s.value);
    case CollectStep::Task:
        return QString("setTask(%1)").arg(s.value);
    }
    return QString();
}

int averagedFrames(const QVector<CollectStep> &steps)
{
    int frames = 0;
    for (const CollectStep &s : steps) {
        if (s.op != CollectStep::Average && s.op != CollectStep::SoftAverage)
            continue;
        // Starting from 0 keeps "no averaging step" apart from "one frame". Averages of 4 and 3 go
        // 0, 4, 12; a count below 1 is taken as 1.
        frames = std::max(frames, 1) * std::max(1, int(s.value));
    }
    return frames;
}
