// The processing of a finished spectrum outside Raman mode as the panel asks for it on its own,
// the automatic saving of the live record, and a spectrum stored unprocessed.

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

void DevicePanel::saveAcquisitionAutomatically(bool ofContinuousRun)
{
    MeasurementRecordHost &records = *measuring.records;
    if (!records.recordPanel())
        return;
    // In an external-trigger run the fast-save writer stores every frame, the displayed ones
    // included: they are not written a second time. A single in that mode starts no writer: its
    // spectrum is written here as in any other mode.
    if (FastSaveFiles::isFastSaveTrigger(deviceSession->triggerMode()) && workbench.collectState() != COLLECT_SINGLE)
        return;
    // Without a fast-save folder nothing is written (told once per run); a file that cannot be
    // written is told once per run by the writer.
    const FastSaveFile file = nextFastSaveFile(true);
    if (!file.path.isEmpty())
        saveSpectrumCsv(file.mode, file.path, file.header, ofContinuousRun);
}

void DevicePanel::modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum,
                                                   int code)
{
    Q_UNUSED(dark);
    Q_UNUSED(code);
    MeasurementScanHost &scan = *measuring.scan;
    const ScanPointInfo point = scan.scanPoint();
    UnprocessedFrame frame;
    frame.x = x;
    frame.spectrum = spectrum;
    frame.softAverage = hiddenUi.softAverageSpin->value();
    frame.laserLevel = laserUi.laserPowerSpin->value();
    frame.integrationValue = spectrometerUi.integrationSpin->value();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    frame.time = QDateTime::currentDateTime();
    // The conductor's one hand-over to the store; the plot follows the store.
    stack->conductor().takeUnprocessedFrame(frame);
}
