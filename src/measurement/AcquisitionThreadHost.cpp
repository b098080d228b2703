#include "measurement/AcquisitionThreadHost.h"

#include "measurement/DeviceSessionHost.h"

void AcquisitionThreadHost::showTip(const QString &text, int ms)
{
    if (tips)
        tips->showTip(text, ms);
}
