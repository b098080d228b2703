#pragma once

#include "measurement/FollowUpFileText.h"
#include "records/RecordQuantity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

// What the spectrum files need of the window and its pages: the collection state, the period
// counter and the time-sequence series, the folder of a continuous run, and where a failure is
// told. The list written is handed to the writer with its quantity (WrittenList), never asked of
// a page. Every member has a default that stands for "not present": nothing to write, nothing
// told.
class SpectrumFileHost
{
public:
    virtual ~SpectrumFileHost();
    // The window's acquisition state (COLLECT_*).
    virtual int collectState() const { return 0; }
    // The period panel's sample-counter text.
    virtual QString periodCounterText() const { return QStringLiteral(""); }
    // The series of the time-sequence dialog of a collect state (10 intensity, 11 peak position).
    virtual QList<FollowUpFileText::TimedSeries> timeSeries(int collectState) const
    {
        Q_UNUSED(collectState);
        return {};
    }
    // The folder of the next separate file of a continuous run; empty when it could not be made.
    virtual QString continuousOutputFolder(const QString &path);
    // A separate file was asked for under a name without a suffix (it is written all the same).
    virtual void badFileName() {}
    // A file could not be written, and why.
    virtual void fileFailed(const QString &why) { Q_UNUSED(why); }
    // One more file was written.
    virtual void fileWritten() {}
    // A file was written with values that are no measurements, marked "NaN" (how many).
    virtual void unmeasuredWritten(int values) { Q_UNUSED(values); }

    // The host used while none is given.
    static SpectrumFileHost *none();
};

// The spectrum files of the automatic, periodic, time-sequence and scan saving: the list handed
// over (the live record's displayed list, RecordQuantity::liveList) as a separate file (mode 0)
// or as a row appended to a run file (mode 1; for the time sequences the dialog's newest sample),
// headed by the list's own quantity (RecordQuantity::followUpTitle).
class SpectrumFileWriter
{
public:
    explicit SpectrumFileWriter(SpectrumFileHost *host = nullptr);
    void setHost(SpectrumFileHost &host) { this->host = &host; }

    // Mode 0: "name_NNNN.suffix" (NNNN the milliseconds of the clock mod 10000) beside path, or in
    // the continuous run's folder; mode 1: the row appended, the header first when asked. True
    // when a file was written. ofContinuousRun: the frame is one of a continuous run's, the
    // acquisition state notwithstanding (the frame read as Stop ended the run belongs to it and
    // goes to its folder).
    bool write(int mode, const QString &path, bool header, const WrittenList &list, bool ofContinuousRun = false);
    // The folder of the next separate file of a continuous run beside filePath: the run's folder
    // while it holds fewer than a hundred files and lies under that place, else a new one named
    // by the clock ("yyyy-MM-dd_HH-mm-ss"), which becomes the run's folder with its count reset.
    // Empty (and the run's folder kept) when the new folder could not be made.
    static QString continuousFolder(const QString &filePath, QString &folder, int &fileCount,
                                    const std::function<QDateTime()> &clock);
    // Local time of the last appended spectrum row.
    QDateTime lastRowTime() const { return rowTime; }

private:
    SpectrumFileHost *host;
    QDateTime rowTime;
};
