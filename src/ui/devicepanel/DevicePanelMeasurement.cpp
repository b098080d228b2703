// The processing of a finished spectrum outside Raman mode: the quantity of the running mode,
// the operator's automatic chain, the newest record handed to the record store and drawn, and
// the follow-up of the acquisition that produced it.

#include "DevicePanel.h"

#include "ConfigManager.h"
#include "DataSource.h"
#include "DataSourcePanel.h"
#include "MeasurementPipeline.h"
#include "MeasurementHost.h"
#include "NoWheelSpinBox.h"
#include "PanelAcquisitionHost.h"
#include "Prompter.h"
#include "SafeNames.h"
#include "SpectrumNormalization.h"
#include "SpectrumPlotter.h"
#include "WaitingSpinner.h"

#include <qcustomplot.h>

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
const char *const RecordTimeFormat = "yyyy-MM-dd hh:mm:ss";

// The path with ".csv" removed from its file name (a folder named with ".csv" keeps its name).
QString pathWithoutCsv(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    QString name = path.mid(slash + 1);
    name.remove(QStringLiteral(".csv"));
    return path.left(slash + 1) + name;
}
}

MeasurementFrame DevicePanel::frameOf(const QVector<double> &wavelengths, const QVector<double> &dark,
                                      const QVector<double> &spectrum, int code) const
{
    const MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    frame.integrationTimeUs = integrationTimeUs;
    frame.softAverage = softAverageSpin->value();
    frame.recordId = host->lastAcquisitionId();
    frame.absorbance = host->absorbanceChecked();
    frame.displayMode = host->displayMode();
    host->radiationRange(&frame.radiationStart, &frame.radiationEnd);
    return frame;
}

QVector<double> DevicePanel::processSpectrum(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                             int code)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    if (!hubFrame)
        refreshFrameSettings();
    const MeasurementResult &result = pipeline->measure(frameOf(wavelengths, dark, spectrum, code));
    showNotices(result, wavelengths);
    if (result.status != MeasurementResult::Measured) {
        acquisitionHost->processingSpectrum.store(false);
        if (windowCollectFinished)
            windowCollectFinished();
        return {};
    }
    const QVector<double> quantity = result.quantity;

    // ---- hand-over ----
    DataSourcePanel *recordPanel = handOverAcquisition(result.arrays, result.record);
    addAcquiredRecords();
    if (host->timeSeriesRecording())
        host->appendTimeSeriesSample();
    const int state = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    if (triggerMode != TriggerHighSpeedExternal && state != COLLECT_IDLE && recordPanel
        && recordPanel->autoSaveCombo->currentIndex() == 1)
        saveAcquisitionAutomatically();

    followUpAcquisition(code, result.arrays, result.record, false);

    DataSource *store = host->recordStore();
    if (host->dynamicPeakChecked() && store) {
        const auto xs = store->getXAxisList(-1);
        const auto &ys = store->getYDataList(-1);
        store->computeFwhm(xs.isEmpty() ? QVector<double>() : xs.first(), ys.isEmpty() ? QVector<double>() : ys.first());
    }
    acquisitionHost->processingSpectrum.store(false);
    if (windowCollectFinished)
        windowCollectFinished();
    return quantity;
}

void DevicePanel::followUpAcquisition(int code, const SpectrumArraySet &arrays, const SpectrumRecord &record,
                                      bool raman)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    DataSource *store = host->recordStore();
    DataSourcePanel *recordPanel = host->recordPanel();
    const int state = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    auto newestX = [store] { const auto xs = store->getXAxisList(-1); return xs.isEmpty() ? QVector<double>() : xs.first(); };
    auto newestY = [store] { const auto &ys = store->getYDataList(-1); return ys.isEmpty() ? QVector<double>() : ys.first(); };

    switch (code) {
    case CollectTaskSingle:
        stopProgressTimer();
        switch (state) {
        case COLLECT_PERIODIC:
            if (periodSkipCount > 0) {
                --periodSkipCount;
            } else {
                QString file = host->periodSavePath();
                if (periodSingleFile == 0) {
                    periodStartTime = QDateTime::currentDateTime();
                    file = pathWithoutCsv(file) + periodStartTime.toString(raman ? "dd-hh-mm-ss" : "-dd-hh-mm-ss") + ".csv";
                }
                saveSpectrumCsv(periodSingleFile, file, host->periodRunCounter() == 1);
            }
            host->restartPeriodTimer(periodSkipCount > 0);
            break;
        case COLLECT_INTENSITY_SERIES:
        case COLLECT_PEAK_SERIES:
            if (host->sequenceAccumulates(state)) {
                if (store)
                    host->appendSequenceSpectrum(state, newestY());
            } else {
                // The dialog takes its values from the record just stored; the line appended
                // to the run file is its newest sample.
                host->sampleSequenceSpectrum(state);
                saveSpectrumCsv(1, pathWithoutCsv(host->periodSavePath()) + ".csv", host->sequenceFirstSample(state));
            }
            host->scheduleNextSequenceSample(state);
            break;
        case COLLECT_SCAN_POINT: {
            const ScanPointInfo point = host->scanPoint();
            const QString name = QString("DATA-%1-X%2-Y%3").arg(point.scanName).arg(point.indexX).arg(point.indexY);
            const bool first = point.indexX == 0 && point.indexY == 1;
            SpectrumRecord pointRecord = record;
            pointRecord[RecordKey::Name] = name;
            pointRecord[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
            pointRecord[RecordKey::Row] = QString::number(point.indexY);
            pointRecord[RecordKey::Column] = QString::number(point.indexX + 1);
            pointRecord[RecordKey::IndexX] = point.indexX;
            pointRecord[RecordKey::IndexY] = point.indexY;
            pointRecord[RecordKey::GroupId] = point.groupId;
            pointRecord[RecordKey::Id] = QUuid::createUuid();
            if (store)
                store->append(arrays, pointRecord);
            if (first && recordPanel && point.groupItem)
                recordPanel->addDataItem(point.groupItem, pointRecord, Qt::Checked, "1", "1");
            // The Raman points go beside the period file, the others into the scan's folder.
            const QString folder = raman ? host->periodSavePath() : point.folder;
            saveSpectrumCsv(periodSingleFile, QDir(folder).filePath(sanitizeFileName(name) + ".csv"), true);
            saveSpectrumCsv(1, scanSummaryFile, first);
            if (!host->remoteClient())
                host->hyperPointCollected();
            break;
        }
        default:
            if (host->peakMarkingChecked() && store) {
                const QVector<double> x = newestX();
                const QVector<double> y = newestY();
                // A calibration measurement is shown alone, with its peaks.
                if (raman && host->ramanCalibrationStandard() != 0)
                    host->showCalibrationData(x, y);
                if (QCustomPlot *plot = host->currentPlot())
                    store->markPeaks(plot, x, y, true);
            }
            break;
        }
        break;
    case CollectTaskContinuous:
        progressElapsedMs = 0;
        break;
    case CollectTaskKeepAsRecord: {
        if (raman)
            break;
        static int keptSpectra = 0;
        if (store)
            store->append(arrays, record);
        if (recordPanel) {
            SpectrumRecord item;
            item[RecordKey::Name] = tr("图谱") + QString::number(++keptSpectra);
            item[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
            recordPanel->addSpectrumItem(item, false);
        }
        break;
    }
    default:
        break;
    }
}

void DevicePanel::saveAcquisitionAutomatically()
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    if (!host->recordPanel())
        return;
    // In an external-trigger run the fast-save writer stores every frame, the displayed ones
    // included: they are not written a second time.
    if (isFastSaveTrigger(acquisitionHost->triggerMode()))
        return;
    // Without a fast-save folder nothing is written (told once per run); a file that cannot be
    // written is told once per run by the writer.
    const FastSaveFile file = nextFastSaveFile(true);
    if (!file.path.isEmpty())
        saveSpectrumCsv(file.mode, file.path, file.header);
}

void DevicePanel::addAcquiredRecords()
{
    waitingSpinner->stop();
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    QCustomPlot *plot = host->currentPlot();
    DataSource *store = host->recordStore();
    if (!plot || !store)
        return;
    plot->clearGraphs();
    host->resetPlotItems();
    // The live curves are overlays of the plotter; the checked records its record curves.
    SpectrumPlotter *plotter = host->spectrumPlotter();
    auto addCurve = [plot, plotter](QVector<double> x, QVector<double> y, const QColor &colour, const QString &name,
                                    const QUuid &id = QUuid()) {
        if (x.size() != y.size())
            return;
        applyDisplayNormalization(x, y);
        if (id.isNull() && plotter)
            plotter->setOverlay(plot, name, x, y, QPen(colour));
        else
            SpectrumPlotter::addRecordCurve(plot, x, y, QPen(colour), name, id);
    };
    const QList<QVector<double>> xs = store->getXAxisList(-1);
    const QList<QVector<double>> &ys = store->getYDataList(-1);
    DataSourcePanel *recordPanel = host->recordPanel();
    if (recordPanel && recordPanel->overlayCombo->currentIndex() == 0) {
        const QUuid live = host->lastAcquisitionId();
        for (const QUuid &id : recordPanel->getCheckedSpectrumIds()) {
            if (id == live) {
                if (store->count() == 0)
                    continue;
                const QVector<double> shifts = store->ramanShifts.value(0);
                if (recordPanel->isRawChecked())
                    addCurve(shifts, store->rawSpectra.value(0), Qt::darkRed, tr("采集图谱-原始谱图"));
                if (recordPanel->isDarkSubtractedChecked())
                    addCurve(shifts, store->darkSubtractedSpectra.value(0), Qt::darkGreen, tr("采集图谱-扣暗谱图"));
                continue;
            }
            const int i = store->indexOfId(id);
            if (i >= 0 && i < store->processedRamanShifts.size() && i < xs.size() && i < ys.size())
                addCurve(xs[i], ys[i], store->records[i].value(RecordKey::PlotColor).value<QColor>(),
                         store->records[i].value(RecordKey::Name).toString(), id);
        }
    }
    if (!xs.isEmpty() && !ys.isEmpty() && store->count() > 0)
        addCurve(xs.first(), ys.first(), store->records.first().value(RecordKey::PlotColor).value<QColor>(), tr("采集图谱"));
    plot->replot(QCustomPlot::rpRefreshHint);
}

void DevicePanel::modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum,
                                                   int code)
{
    Q_UNUSED(dark);
    Q_UNUSED(code);
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    const QVector<double> zeros(spectrum.size(), 0.0);
    QVector<double> reciprocal(x.size());
    for (int i = 0; i < x.size(); ++i)
        reciprocal[i] = 1e7 / x[i];
    const QString now = QDateTime::currentDateTime().toString(RecordTimeFormat);
    const ScanPointInfo point = host->scanPoint();
    SpectrumRecord record;
    record[RecordKey::Name] = tr("采集图谱");
    record["color"] = QString();
    record[RecordKey::DataLength] = QString::number(spectrum.size());
    record[RecordKey::AverageNumber] = QString::number(softAverageSpin->value());
    record[RecordKey::LaserLength] = QString::number(0.0, 'g', 6);
    record[RecordKey::LaserLevel] = QString::number(laserPowerSpin->value());
    record[RecordKey::IntgrTime] = QString::number(integrationSpin->value());
    record[RecordKey::OrgLength] = QString::number(spectrum.size());
    record[RecordKey::PreLength] = QString::number(spectrum.size());
    record[RecordKey::ModifyDate] = now;
    record[RecordKey::CreateDate] = now;
    record[RecordKey::IndexX] = point.indexX;
    record[RecordKey::IndexY] = point.indexY;
    SpectrumArraySet arrays{x, x, reciprocal, reciprocal, zeros, spectrum, spectrum, x, x, zeros, spectrum, spectrum};
    handOverAcquisition(arrays, record);
    addAcquiredRecords();
}

DataSourcePanel *DevicePanel::handOverAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    if (DataSource *store = host->recordStore())
        store->setLastAcquisition(arrays, record);
    DataSourcePanel *recordPanel = host->recordPanel();
    if (recordPanel)
        recordPanel->commitLastAcquisition();
    return recordPanel;
}
