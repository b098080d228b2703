#pragma once

#include "measurement/FrameSettings.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class DataSource;
class DeviceCorrections;
class DeviceSession;
class FollowUpHost;
class FrameViewHost;
class MeasurementHub;
class MeasurementPipeline;
class NumberColumnCache;
class ReferenceSlots;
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
// described from values: the operator's choices (FrameSettings, set by whoever shows the
// controls), the workbench state, the session and the reference slots. A view, when attached,
// is told what to show; without one nothing is shown.
class FrameConductor
{
public:
    FrameConductor(MeasurementPipeline &pipeline, MeasurementHub &hub, const WorkbenchState &state);
    ~FrameConductor();
    FrameConductor(const FrameConductor &) = delete;
    FrameConductor &operator=(const FrameConductor &) = delete;

    // ---- what the conductor is attached to (none owned; null: absent) ----
    // What is shown of every frame (null: nothing).
    void setView(FrameViewHost *view);
    // The record store the frames go to (null: nothing stored, nothing followed up from it).
    void setRecordStore(DataSource *store);
    DataSource *recordStore() const { return store; }
    // The device session whose frames these are: the integration time in force, the full scale
    // and the segmented mode of every frame, and the flag that drops frames while one is
    // processed (null: none of them).
    void setSession(DeviceSession *session);
    // The reference slots the radiometric calibration of Raman frames comes from (null: none).
    void setReferences(const ReferenceSlots *references);
    // The scan point a Raman frame belongs to (null: none).
    void setScanPoints(const FollowUpHost *points);
    // What the acquisition starts after a stored frame (empty: nothing).
    void setFollowUpSink(std::function<void(const FrameFollowUps &)> sink);

    // ---- the values frames are measured with ----
    // The operator's choices, replaced whole (the next frame is measured with them).
    void setSettings(const FrameSettings &settings) { choices = settings; }
    const FrameSettings &settings() const { return choices; }
    // The spectrometers' own corrections a frame is measured with, read only (null: none).
    void setCorrections(const DeviceCorrections *corrections) { deviceCorrections = corrections; }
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
    // The frame as the values describe it when it arrives; raman adds the fields the Raman
    // measurement reads (the signal check, the excitation, the calibrations, the scan point).
    MeasurementFrame describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                   const QVector<double> &spectrum, int code, bool raman) const;
    // The live record's displayed list as the frame's files write it: on the store's x axis,
    // cropped to the export x clip in force, with the list's own quantity (not present without a
    // store or a record).
    WrittenList liveList() const;
    // The integration time in force: the session's, or the controls' first time before the
    // device took any.
    quint64 integrationTimeInForceUs() const;

    // Before the device took any time the controls' first time stands.
    static constexpr quint64 InitialIntegrationUs = 1000;

private:
    // The measured frame's arrays and record become the store's live record.
    void handOver(const MeasurementResult &result);
    // The frame ended: the session free for the next and the window's acquisition finished.
    void finishFrame();
    void setProcessing(bool busy);
    // The X-axis table of the program folder and the spectrometer's intensity calibration, made
    // again only when the program folder's setting or the spectrometer changes.
    struct CalibrationPaths
    {
        bool known = false;
        QByteArray appDirSetting;
        QString device;
        QString axisTable;
        QString intensity;
    };
    const CalibrationPaths &calibrationPaths(const QString &device) const;

    MeasurementPipeline &pipeline;
    MeasurementHub &hub;
    const WorkbenchState &state;
    FrameViewHost *view;
    DataSource *store = nullptr;
    DeviceSession *session = nullptr;
    const ReferenceSlots *references = nullptr;
    const FollowUpHost *scanPoints = nullptr;
    const DeviceCorrections *deviceCorrections = nullptr;
    std::function<void(const FrameFollowUps &)> followUpSink;
    FrameSettings choices;
    FrameRun runState;
    std::unique_ptr<NumberColumnCache> calibrationFiles;
    mutable CalibrationPaths paths;
    // The last frame stored was one of a continuous run (the next final frame ends that run).
    bool runFramesSeen = false;
    // Set while takeFrame passes a frame on: the settings were taken at its entry.
    bool insideFrame = false;
};
