#pragma once

#include "acquisition/LaserDrivers.h"
#include "measurement/ModeGathering.h"

#include <QObject>
#include <QVector>

#include <functional>
#include <memory>

class DataSource;
class DeviceCorrections;
class DeviceSession;
class DeviceSessionHost;
class FollowUpHost;
class FrameConductor;
class FrameFollowUpRunner;
class FollowUpView;
class FrameViewHost;
class MeasurementHub;
class MeasurementHubHost;
class MeasurementPipeline;
class MeasurementPipelineHost;
class ReferenceSpectra;
class SpectrumFileHost;
class WorkbenchState;
struct FrameFollowUps;
struct FrameLinks;
struct FrameSettings;
struct LiveFilterSwitches;

// The measurement stack of one instrument, below the widgets: the device session and its
// acquisition thread, the measurement pipeline, the hub of what follows a measured frame, and
// the frame conductor that takes every finished spectrum of the session (and of a remote
// instance, through takeFrame) to the record store. It is built whole before any widget and
// measures without one.
//
// Attaching: the session, the pipeline, the hub and the conductor each ask a host of what lies
// around them. The stack gives each one a host of its own that forwards to a host attached
// later (attachSessionAndPipeline, attachFollowUps, attachViews, attachRecordStore) and,
// while none is attached (or after a null one), answers "nothing shown, nothing asked": no
// refusal told, no reference stored, one spectrometer on the frame's own axis, no page, no
// store. Attached hosts are not owned and must be detached (null) before they go.
class MeasurementStack : public QObject
{
    Q_OBJECT
public:
    // The session reads and sets the state from its thread (not owned; it outlives the stack);
    // the drivers are the external lights' the session switches.
    MeasurementStack(WorkbenchState &state, const LaserDrivers &drivers, QObject *parent = nullptr);
    ~MeasurementStack() override;

    // ---- the parts ----
    // The session (null once endSession ran).
    DeviceSession *session() const { return deviceSession.get(); }
    MeasurementPipeline &pipeline() const { return *measurement; }
    MeasurementHub &hub() const { return *followUps; }
    FrameConductor &conductor() const { return *frames; }
    // What follows a stored frame (the automatic file, the samples, the scan point, the peak
    // marks), run from the record store with the operator's choices as values.
    FrameFollowUpRunner &followUpRunner() const { return *afterFrames; }
    WorkbenchState &workbenchState() const { return state; }
    // The reference slots, standards and radiometric calibration the mode processing reads from
    // (a new radiometric calibration drops the captured gathering), and the spectrometers gathered
    // for the modes with what the modes keep between frames.
    ReferenceSpectra &references() const { return *referenceStore; }
    ModeGathering &gathering() const { return modeStore; }
    // Each spectrometer's own corrections (wavelength offsets, ambient background), which the
    // conductor reads into every frame and no frame changes.
    DeviceCorrections &corrections() const { return *correctionStore; }
    // The external lights' drivers the session switches (tests put others in their place).
    LaserDrivers &laserDrivers() { return drivers; }

    // ---- the hosts around the parts (not owned; null: absent) ----
    // What the session and the pipeline ask of what lies around them.
    void attachSessionAndPipeline(DeviceSessionHost *session, MeasurementPipelineHost *pipeline);
    // The pages and files of the follow-up, and the hub's controller, colour and quality pages.
    void attachFollowUps(FollowUpHost *pages, SpectrumFileHost *files, MeasurementHubHost *hub);
    // What is shown of every frame, and what the follow-ups of a stored frame show on the
    // window's pages.
    void attachViews(FrameViewHost *frameView, FollowUpView *followUpView);
    void attachRecordStore(DataSource *store);

    // ---- the operator's choices the frames are measured with ----
    // The window's own choices are set here when they change (and once when the window is
    // built): whether the operations page shows absorbance, and the filter dialog's switches.
    // The workbench's (display mode, live record, export rounding, radiometric range, a waiting
    // Raman calibration) are followed by the stack itself. No frame asks for any of them.
    void setAbsorbanceShown(bool shown);
    void setLiveFilterSwitches(const LiveFilterSwitches &switches);

    // The session's finished spectra reach the conductor (once, however often this is called:
    // a thread put in place of the session's own is connected by the next call).
    void connectFrames();
    // The session stops its thread, closes the devices and switches the light off, now.
    void endSession();

public Q_SLOTS:
    // Every finished spectrum, from the acquisition thread or a remote instance.
    void takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code);

Q_SIGNALS:
    // What the acquisition ran after a stored frame (sent from inside the frame, once the
    // follow-up runner ran it).
    void acquisitionFollowUp(const FrameFollowUps &next);

private:
    class SessionHost;
    class PipelineHost;

    // The workbench's choices into the frames' settings, now and whenever one changes.
    void followWorkbench();
    void takeWriterSettings();
    // The conductor's choices replaced by a copy with this change.
    void changeSettings(const std::function<void(FrameSettings &)> &change);
    // What the conductor is attached to replaced by a copy with this change.
    void relink(const std::function<void(FrameLinks &)> &change);

    WorkbenchState &state;
    LaserDrivers drivers;
    mutable ModeGathering modeStore;
    std::unique_ptr<ReferenceSpectra> referenceStore;
    std::unique_ptr<DeviceCorrections> correctionStore;
    std::unique_ptr<SessionHost> sessionHost;
    std::unique_ptr<PipelineHost> pipelineHost;
    std::unique_ptr<DeviceSession> deviceSession;
    std::unique_ptr<MeasurementPipeline> measurement;
    std::unique_ptr<MeasurementHub> followUps;
    std::unique_ptr<FrameConductor> frames;
    std::unique_ptr<FrameFollowUpRunner> afterFrames;
};
