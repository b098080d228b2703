#include "ui/mainwindow/SpectrometerControl.h"

#include "devices/spectrometer/SpectrometerManager.h"

namespace {
class RegistrySpectrometerControl : public SpectrometerControl
{
public:
    int setTriggerMode(const QString &key, int mode) override
    {
        return SpectrometerManager::getInstance()->setTriggerMode(key, mode);
    }
    int closeSpectrometers(int kind) override
    {
        return SpectrometerManager::getInstance()->closeSpectrometers(kind);
    }
};

RegistrySpectrometerControl registryControl;
SpectrometerControl *installed = nullptr;
}

SpectrometerControl *SpectrometerControl::instance()
{
    return installed ? installed : &registryControl;
}

void SpectrometerControl::setInstance(SpectrometerControl *control)
{
    installed = control;
}
