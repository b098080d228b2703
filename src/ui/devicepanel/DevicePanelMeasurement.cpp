// A spectrum stored unprocessed, as the panel hands it to the conductor.

#include "ui/devicepanel/DevicePanel.h"

#include "measurement/CollectConfiguration.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementStack.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

// The frame is put together here from three sources: the arrays handed in, the panel's spin boxes
// and the scan host. Only x and the spectrum come from the arguments; dark and code are accepted
// for the signature and left out.
void DevicePanel::modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum,
                                                   int code)
{
    Q_UNUSED(dark);
    Q_UNUSED(code);
    // The pointer is dereferenced unchecked, so a scan host has to be set before a spectrum
    // arrives.
    MeasurementScanHost &scan = *measuring.scan;
    // Taken once, so both indices below belong to the same scan point.
    const ScanPointInfo point = scan.scanPoint();
    UnprocessedFrame frame;
    frame.x = x;
    frame.spectrum = spectrum;
    // These values are read when the spectrum arrives, so a spin box changed since the acquisition
    // began goes into the frame with its new value.
    frame.softAverage = hiddenUi.softAverageSpin->value();
    frame.laserLevel = laserUi.laserPowerSpin->value();
    frame.integrationValue = spectrometerUi.integrationSpin->value();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    frame.time = QDateTime::currentDateTime();
    // The conductor's one hand-over to the store; the plot follows the store.
    stack->conductor().takeUnprocessedFrame(frame);
}
