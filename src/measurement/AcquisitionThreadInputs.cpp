/*
 * Setters write into the host's values, and getters read through the host's view of those same
 * values, so the panel gets the thread's answer, defaults included. The three flags are atomic and
 * may change while the thread runs; the state, window and page setters assign plain members and
 * belong before its first start.
 */
#include "measurement/AcquisitionThreadInputs.h"

#include "measurement/AcquisitionThreadHost.h"

void AcquisitionThreadInputs::setWorkbenchState(WorkbenchState *state)
{
    host.values.state = state;
}

void AcquisitionThreadInputs::setWindowValues(const WindowAcquisitionValues &values)
{
    host.values.window = values;
}

void AcquisitionThreadInputs::setSuperSpeedPage(SuperSpeedStore *store, const SuperSpeedReceiverRef &page)
{
    host.values.batchStore = store;
    host.values.periodPage = page;
}

void AcquisitionThreadInputs::setXenonBoxChecked(bool on)
{
    host.values.xenonBoxChecked.store(on);
}

void AcquisitionThreadInputs::setSerialConnected(bool on)
{
    host.values.serialConnected.store(on);
}

void AcquisitionThreadInputs::setProcessingSpectrum(bool on)
{
    host.values.processingSpectrum.store(on);
}

int AcquisitionThreadInputs::triggerMode() const
{
    return host.view.triggerMode();
}

bool AcquisitionThreadInputs::showsDeviceTemperature() const
{
    return host.view.showDeviceTemperature();
}

float AcquisitionThreadInputs::deviceTemperature() const
{
    return host.view.deviceTemperature();
}
