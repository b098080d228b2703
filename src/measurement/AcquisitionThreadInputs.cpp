#include "measurement/AcquisitionThreadInputs.h"

#include "measurement/AcquisitionThreadHost.h"

void AcquisitionThreadInputs::setWorkbenchState(WorkbenchState *state)
{
    view.setState(state);
}

void AcquisitionThreadInputs::setWindowValues(const WindowAcquisitionValues &values)
{
    view.setWindow(values);
}

void AcquisitionThreadInputs::setSuperSpeedPage(SuperSpeedStore *store, const SuperSpeedReceiverRef &page)
{
    view.batchStore = store;
    view.periodPage = page;
}

void AcquisitionThreadInputs::setXenonBoxChecked(bool on)
{
    view.xenonBoxChecked.store(on);
}

void AcquisitionThreadInputs::setSerialConnected(bool on)
{
    view.serialConnected.store(on);
}

void AcquisitionThreadInputs::setProcessingSpectrum(bool on)
{
    view.processingSpectrum.store(on);
}

int AcquisitionThreadInputs::triggerMode() const
{
    return view.triggerMode();
}

bool AcquisitionThreadInputs::showsDeviceTemperature() const
{
    return view.showDeviceTemperature();
}

float AcquisitionThreadInputs::deviceTemperature() const
{
    return view.deviceTemperature();
}
