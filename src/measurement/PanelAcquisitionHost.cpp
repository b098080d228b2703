/*
 * Passes tips to the host behind it, or drops them without one.
 */
#include "measurement/PanelAcquisitionHost.h"

#include "measurement/DeviceSessionHost.h"

void PanelAcquisitionHost::showTip(const QString &text, int ms)
{
    if (tips)
        tips->showTip(text, ms);
}
