/*
 * Turns a measured frame into files, a scan or kept record, and a follow-up code for the caller.
 * run() clears the detail, then chooses by task code and, for single shots, by collection state.
 * Names, colours and positions come from the host, and files go out through write(), which counts
 * successes and failures. The period run's skip count and start time are not kept here: they
 * return in the detail, and the next request has to carry them.
 */
#include "measurement/AcquisitionFollowUp.h"

#include "app/FileUtilities.h"

#include "app/SafeNames.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QDir>

FollowUpHost::~FollowUpHost() = default;

FollowUpHost *FollowUpHost::none()
{
    // One shared instance is enough, as the base class holds no data. It keeps the host pointer
    // non-null, so run() calls it without a check.
    static FollowUpHost host;
    return &host;
}

AcquisitionFollowUp::AcquisitionFollowUp()
    : host(FollowUpHost::none())
{
}

void AcquisitionFollowUp::setHosts(FollowUpHost &followUpHost, SpectrumFileHost &fileHost)
{
    // Only the address is kept, so the host must outlive its use here.
    host = &followUpHost;
    writer.setHost(fileHost);
}

// run() ignores the returned bool, so a failed write reaches its caller only through the counts in
// detail.
bool AcquisitionFollowUp::write(int mode, const QString &path, bool header, const WrittenList &list,
                                FollowUpDetail *detail)
{
    const bool written = writer.write(mode, path, header, list);
    if (written)
        ++detail->filesWritten;
    else
        ++detail->filesFailed;
    return written;
}

FrameFollowUp AcquisitionFollowUp::run(const FollowUpRequest &request, const SpectrumArraySet &arrays,
                                                   const SpectrumRecord &record, FollowUpDetail *detail)
{
    *detail = FollowUpDetail();
    detail->periodSkipCount = request.periodSkipCount;
    detail->periodStartTime = request.periodStartTime;
    const int state = request.collectState;
    const bool raman = request.raman;

    switch (request.code) {
    case CollectTaskSingle:
        switch (state) {
        case COLLECT_PERIODIC:
            // With a skip count of 2, the first frame leaves 1 and asks for an immediate shot, the
            // second leaves 0 and does not, and the third is written.
            if (detail->periodSkipCount > 0) {
                --detail->periodSkipCount;
            } else {
                QString file = host->periodSavePath();
                if (request.periodSingleFile == 0) {
                    // On day 5 at 14:03:09 the ending is "-05-14-03-09.csv", or "05-14-03-09.csv"
                    // for Raman.
                    detail->periodStartTime = request.now;
                    // The Raman pass names its files without the dash before the day.
                    file = withoutCsv(file) + request.now.toString(raman ? "dd-hh-mm-ss" : "-dd-hh-mm-ss") + ".csv";
                }
                write(request.periodSingleFile, file, host->periodRunCounter() == 1, request.live, detail);
            }
            detail->immediate = detail->periodSkipCount > 0;
            return FrameFollowUp::NextPeriodShot;
        case COLLECT_INTENSITY_SERIES:
        case COLLECT_PEAK_SERIES:
            // An accumulating dialog gets no sample call and no file here; keepSpectrum tells the
            // caller instead.
            if (host->sequenceAccumulates(state)) {
                detail->keepSpectrum = true;
            } else {
                // The dialog takes its values from the record just stored; the line appended
                // to the run file is its newest sample.
                host->sampleSequenceSpectrum(state);
                write(1, withoutCsv(host->periodSavePath()) + ".csv", host->sequenceFirstSample(state), request.live, detail);
            }
            return FrameFollowUp::NextSequenceSample;
        case COLLECT_SCAN_POINT: {
            const FollowUpScanPoint point = host->scanPoint();
            const QString name = QString("DATA-%1-X%2-Y%3").arg(point.scanName).arg(point.indexX).arg(point.indexY);
            // Columns count from 0 and rows from 1, so the scan starts at X0, Y1. Its record shows
            // Row "1" and Column "1", while IndexX stays 0.
            const bool first = point.indexX == 0 && point.indexY == 1;
            SpectrumRecord pointRecord = record;
            pointRecord[RecordKey::Name] = name;
            pointRecord[RecordKey::PlotColor] = host->nextPlotColor();
            pointRecord[RecordKey::Row] = QString::number(point.indexY);
            pointRecord[RecordKey::Column] = QString::number(point.indexX + 1);
            pointRecord[RecordKey::IndexX] = point.indexX;
            pointRecord[RecordKey::IndexY] = point.indexY;
            pointRecord[RecordKey::GroupId] = point.groupId;
            // The copy gets an id of its own, so points do not share the one in the record passed
            // in.
            pointRecord[RecordKey::Id] = QUuid::createUuid();
            host->addScanPointRecord(arrays, pointRecord, first);
            // The Raman points go beside the period file, the others into the scan's folder.
            const QString folder = raman ? host->periodSavePath() : point.folder;
            write(request.periodSingleFile, QDir(folder).filePath(sanitizeFileName(name) + ".csv"), true, request.live, detail);
            // The summary gets its header at the first point only, whereas each point's own file
            // above always has one. One point therefore adds two to the file counts.
            write(1, request.scanSummaryFile, first, request.live, detail);
            return FrameFollowUp::NextScanPoint;
        }
        default:
            return FrameFollowUp::MarkPeaks;
        }
    case CollectTaskContinuous:
        return FrameFollowUp::RestartProgress;
    case CollectTaskKeepAsRecord:
        if (raman)
            return FrameFollowUp::None;
        // The counter rises before use, so the first kept spectrum is numbered 1. Raman frames
        // return earlier and use up no number.
        detail->keptItem[RecordKey::Name] =
            QCoreApplication::translate("DevicePanel", "图谱") + QString::number(++keptSpectra);
        detail->keptItem[RecordKey::PlotColor] = host->nextPlotColor();
        return FrameFollowUp::KeepRecord;
    default:
        return FrameFollowUp::None;
    }
}
