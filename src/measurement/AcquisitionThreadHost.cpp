/*
 * Passes tips on here because the header only forward-declares DeviceSessionHost.
 */
#include "measurement/AcquisitionThreadHost.h"

#include "measurement/DeviceSessionHost.h"

void AcquisitionThreadSink::showTip(const QString &text, int ms)
{
    if (values.tips)
        values.tips->showTip(text, ms);
}
