#pragma once

#include "measurement/FrameDescription.h"
#include "measurement/FrameLinks.h"
#include "measurement/FrameSettings.h"

#include <QVector>
#include <QtGlobal>

#include <utility>

class FrameViewHost;
class MeasurementHub;
class MeasurementPipeline;
class WorkbenchState;
struct FrameFollowUps;
struct MeasurementFrame;
struct MeasurementResult;
struct UnprocessedFrame;
struct WrittenList;

// The way of every finished spectrum below the widgets: the device session's answer goes to a
// connected controller, is checked, filtered and measured in the running mode (or as Raman), its
// record becomes the record store's live record, the acquisition's follow-up is decided and
// handed on, and the hub takes the mode quantity and the end of an ultra-fast run. The frame is
// described from values (FrameDescription): the operator's choices, the workbench state and what
// the conductor is attached to (FrameLinks). A view, when attached, is told what to show; without
// one nothing is shown.
class FrameConductor
{
public:
    FrameConductor(MeasurementPipeline &pipeline, MeasurementHub &hub, const WorkbenchState &state);
    ~FrameConductor();
    FrameConductor(const FrameConductor &) = delete;
    FrameConductor &operator=(const FrameConductor &) = delete;

    // What the conductor is attached to, replaced whole (none owned; null: absent).
    void attach(FrameLinks links) { attached = std::move(links); }
    const FrameLinks &links() const { return attached; }

    // The operator's choices and the description of every frame from them.
    FrameDescription &description() { return frames; }
    const FrameDescription &description() const { return frames; }
    // The period run and scan the follow-ups continue.
    FrameRun &run() { return runState; }
    const FrameRun &run() const { return runState; }

    // Every finished spectrum, from the acquisition thread or a remote instance.
    void takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code);
    // A spectrum stored as the live record without processing (its axis in wavenumbers).
    void takeUnprocessedFrame(const UnprocessedFrame &frame);

    // ---- the steps, also on their own ----
    // A spectrum outside Raman mode measured, stored and followed up; answers the mode quantity
    // (before the automatic chain), empty when nothing was measured.
    QVector<double> conductSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                                    const QVector<double> &spectrum, int code);
    // A spectrum in Raman mode measured, stored and followed up (or recollected).
    void conductRaman(const QVector<double> &wavelengths, const QVector<double> &dark,
                      const QVector<double> &spectrum, int code);
    // The follow-up of the last measured frame decided and handed to the follow-up sink.
    void followUp(int code, bool raman);
    // A frame became the store's live record: what the acquisition does with it before its
    // follow-up (a time-series sample, the automatic file) handed to the follow-up sink.
    void announceStored(int code, bool raman, bool timeSeriesSample, bool autoSave);
    // The settings of the next frame: the pending ones with the filter switches and the export
    // rounding in force.
    void refreshSettings();
    // The frame as the values and the attached parts describe it when it arrives.
    MeasurementFrame describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                   const QVector<double> &spectrum, int code, bool raman) const;
    // The live record's displayed list as the frame's files write it: on the store's x axis,
    // cropped to the export x clip in force, with the list's own quantity (not present without a
    // store or a record).
    WrittenList liveList() const;
    // The integration time in force: the attached session's, or the controls' first time before
    // the device took any.
    quint64 integrationTimeInForceUs() const;

private:
    // The view attached, or the one that shows nothing.
    FrameViewHost &view() const;
    // The measured frame's arrays and record become the store's live record.
    void handOver(const MeasurementResult &result);
    // The frame ended: the session free for the next and the window's acquisition finished.
    void finishFrame();
    void setProcessing(bool busy);

    MeasurementPipeline &pipeline;
    MeasurementHub &hub;
    const WorkbenchState &state;
    FrameLinks attached;
    FrameDescription frames;
    FrameRun runState;
    // The last frame stored was one of a continuous run (the next final frame ends that run).
    bool runFramesSeen = false;
    // Set while takeFrame passes a frame on: the settings were taken at its entry.
    bool insideFrame = false;
};
