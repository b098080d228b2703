#pragma once

#include "records/SpectrumArraySet.h"
#include "measurement/SpectrumFileWriter.h"
#include "records/SpectrumRecord.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>

// The position of the microscope scan that is collecting a point.
struct FollowUpScanPoint
{
    int indexX = 0; // column index, 0 first
    int indexY = 0; // row index, 1 first
    QString scanName;
    QUuid groupId;
    QString folder; // where each point's file goes
};

// What the follow-up of a frame needs of the period page, the time-sequence dialogs, the scan and
// the record store. Every member has a default that stands for "page not present".
class FollowUpHost
{
public:
    virtual ~FollowUpHost();
    // The file of the period and time-sequence measurements, and the period panel's run counter.
    virtual QString periodSavePath() const { return QString(); }
    virtual int periodRunCounter() const { return 0; }
    // The time-sequence dialog of a state (10 intensity, 11 peak position): whether it keeps the
    // spectra in memory; it takes its sample from the stored record; whether its first series
    // then holds exactly one sample.
    virtual bool sequenceAccumulates(int state) const
    {
        Q_UNUSED(state);
        return false;
    }
    virtual void sampleSequenceSpectrum(int state) { Q_UNUSED(state); }
    virtual bool sequenceFirstSample(int state) const
    {
        Q_UNUSED(state);
        return false;
    }
    // The scan point being collected.
    virtual FollowUpScanPoint scanPoint() const { return FollowUpScanPoint(); }
    // The colour of the next record the window draws (a QColor; invalid: none).
    virtual QVariant nextPlotColor() { return QVariant(); }
    // A scan point's record joins the record store, and the first point of a scan the scan's group
    // in the record tree, before the point's files are written from the live record.
    virtual void addScanPointRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record, bool first)
    {
        Q_UNUSED(arrays);
        Q_UNUSED(record);
        Q_UNUSED(first);
    }

    // The host used while none is given.
    static FollowUpHost *none();
};

// What is to follow a frame.
enum class FrameFollowUp {
    None,
    NextPeriodShot,     // a single shot of a periodic run: the period timer goes on (at once while
                        // samples are skipped)
    Recollect,          // collect again (with a new integration time when one is given)
    NextSequenceSample, // the time-sequence dialog schedules its next sample
    NextScanPoint,      // the scan moves on to its next point
    MarkPeaks,          // a single shot outside a run: the newest record's peaks may be marked
    KeepRecord,         // the frame is kept as a record of its own
    RestartProgress,    // a continuous frame: the progress count starts again
};

// The frame just measured and the state of the run it belongs to, as the panel holds it.
struct FollowUpRequest
{
    int code = 0;         // the acquisition task (CollectTask)
    int collectState = 0; // the window's acquisition state (COLLECT_*)
    bool raman = false;   // the frame was measured in Raman mode
    // The period run: 1 the samples go to one file, 0 a file per sample; the samples still to be
    // skipped; the time that names the files of the run.
    int periodSingleFile = 0;
    int periodSkipCount = 0;
    QDateTime periodStartTime;
    // The file that collects every point of a microscope scan.
    QString scanSummaryFile;
    QDateTime now;
    // The live record's displayed list with its quantity, as the frame's files write it.
    WrittenList live;
};

// What the follow-up decided besides its kind.
struct FollowUpDetail
{
    // The period run after this frame.
    int periodSkipCount = 0;
    QDateTime periodStartTime;
    // The next period shot comes at once: frames are still skipped.
    bool immediate = false;
    // The time-sequence dialog keeps the spectrum in memory (nothing was written).
    bool keepSpectrum = false;
    // A kept spectrum: the record tree's item ("图谱N" and its colour); the record store takes
    // the frame's own record.
    SpectrumRecord keptItem;
    // Files written and files that could not be written for this frame.
    int filesWritten = 0;
    int filesFailed = 0;
};

// The follow-up of a measured frame by acquisition code and collection state: a periodic sample
// written (or skipped) and the next shot, a time-sequence sample, a scan point's record and
// files, a spectrum kept as a record. It decides, names and writes the files; what is shown or
// started is left to the caller, reported as the kind of follow-up.
class AcquisitionFollowUp
{
public:
    AcquisitionFollowUp();
    void setHosts(FollowUpHost &host, SpectrumFileHost &files);
    SpectrumFileWriter &files() { return writer; }

    // Decides the follow-up of the frame whose arrays and record are given and writes its files.
    FrameFollowUp run(const FollowUpRequest &request, const SpectrumArraySet &arrays, const SpectrumRecord &record,
             FollowUpDetail *detail);

private:
    bool write(int mode, const QString &path, bool header, const WrittenList &list, FollowUpDetail *detail);

    FollowUpHost *host;
    SpectrumFileWriter writer;
    // The spectra kept as records so far (their items are numbered from 1).
    int keptSpectra = 0;
};
