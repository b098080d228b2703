#include "SpectrometerControl.h"

#include "CallTrace.h"

namespace {
class RecordingSpectrometerControl : public SpectrometerControl
{
public:
    int setTriggerMode(const QString &key, int mode) override
    {
        CallTrace::record(QString("SpectrometerManager::setTriggerMode(%1,%2)").arg(key).arg(mode));
        return 0;
    }
    int closeSpectrometers(int kind) override
    {
        CallTrace::record(QString("SpectrometerManager::closeSpectrometers(%1)").arg(kind));
        return 0;
    }
};

RecordingSpectrometerControl defaultControl;
SpectrometerControl *installed = nullptr;
}

SpectrometerControl *SpectrometerControl::instance()
{
    return installed ? installed : &defaultControl;
}

void SpectrometerControl::setInstance(SpectrometerControl *control)
{
    installed = control;
}
