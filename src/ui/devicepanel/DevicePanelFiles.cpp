// The device panel's files: the automatic, periodic and time-series spectrum files, the
// continuous run's output folders and the start of the fast-save writer.

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementStack.h"

#include "measurement/DeviceSession.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/widgets/Prompter.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchState.h"

DevicePanel::FastSaveFile DevicePanel::nextFastSaveFile(bool tellEmpty)
{
    return deviceSession->fastSave().nextFastSaveFile(hosts.records->saveFileMode() == 1 ? 1 : 0, tellEmpty);
}

void DevicePanel::startFastSaveThread()
{
    deviceSession->fastSave().startFastSave(hosts.records->saveFileMode() == 1 ? 1 : 0);
}

void DevicePanel::handFastSaveAxes()
{
    deviceSession->fastSave().handFastSaveAxes();
}

void DevicePanel::inform(const QString &text)
{
    Prompter::instance()->information(this, tr("错误"), text, QMessageBox::Ok);
}

bool DevicePanel::acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                  QVector<double> *wavenumbers) const
{
    return hosts.records->lastAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

bool DevicePanel::saveSpectrumCsv(int mode, QString path, bool header)
{
    SpectrumFileWriter &files = stack->pipeline().spectrumFiles();
    const bool written = files.write(mode, path, header);
    fileState.lastRowTime = files.lastRowTime();
    return written;
}
