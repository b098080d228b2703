/*
 * Builds the measurement parts in order of dependency and wires them together. A finished spectrum
 * goes from the session's events through takeFrame to the conductor; what follows it comes back
 * through a sink that runs the follow-up runner and then emits a signal. Two forwarding hosts give
 * the session and the pipeline a fixed object to refer to while the real host behind it may
 * change. Settings and links are changed by copying the current set, editing the copy and handing
 * it back. The session has to end before the parts it feeds are destroyed.
 */
#include "measurement/MeasurementStack.h"

#include "app/WorkbenchState.h"
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/DeviceCorrections.h"
#include "measurement/FrameFollowUpRunner.h"
#include "measurement/DeviceSession.h"
#include "measurement/DeviceSessionHost.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameSettings.h"
#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementPipelineHost.h"
#include "measurement/ReferenceSpectra.h"
#include "measurement/Irradiance.h"
#include "measurement/SpectrumFileWriter.h"

#include <QDebug>

// The session's host until one is attached: nothing stored, nothing told but the log.
class MeasurementStack::SessionHost : public DeviceSessionHost
{
public:
    // Tested on every call, so a host can be attached or detached without rebuilding the session.
    DeviceSessionHost *attached = nullptr;

    void storeIntegrationTime(quint64 us) override
    {
        if (attached)
            attached->storeIntegrationTime(us);
    }
    void reportRefusal(const QString &text) override
    {
        if (attached)
            attached->reportRefusal(text);
        else
            qWarning().noquote() << text;
    }
    void showTip(const QString &text, int ms) override
    {
        if (attached)
            attached->showTip(text, ms);
    }
    void inform(const QString &text) override
    {
        if (attached)
            attached->inform(text);
    }
    bool acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                         QVector<double> *wavenumbers) const override
    {
        // With no host the call returns false and leaves the three output vectors untouched.
        return attached && attached->acquisitionAxes(wavelengths, ramanShifts, wavenumbers);
    }
    LaserDrivers lightDrivers() const override { return attached ? attached->lightDrivers() : LaserDrivers(); }
    FixedLightSourceContext lightSpectrometer() const override
    {
        return attached ? attached->lightSpectrometer() : FixedLightSourceContext();
    }
};

// The pipeline's device side until one is attached: no pending reference taken, one
// spectrometer on the frame's own axis at the integration time in force, no joins.
class MeasurementStack::PipelineHost : public MeasurementPipelineHost
{
public:
    explicit PipelineHost(const WorkbenchState &state)
        : state(state)
    {
    }
    MeasurementPipelineHost *attached = nullptr;
    // The integration time in force comes from the conductor (set once it exists).
    const FrameConductor *frames = nullptr;

    int takePendingReference(const QVector<double> &spectrum) override
    {
        // With no host the spectrum is ignored and the frame is measured in the mode the workbench
        // state holds at that moment.
        return attached ? attached->takePendingReference(spectrum) : state.runningMode();
    }
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override
    {
        return attached ? attached->ratioDevices(wavelengths) : oneDevice(wavelengths);
    }
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override
    {
        return attached ? attached->irradianceDevices(wavelengths) : oneDevice(wavelengths);
    }
    void joinSegments(QVector<double> &spectrum) override
    {
        if (attached)
            attached->joinSegments(spectrum);
    }

private:
    // The lists run parallel, one entry per device, so each must hold exactly one entry to agree
    // with deviceCount.
    DeviceGathering oneDevice(const QVector<double> &wavelengths) const
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        // The conductor is created after this host, so until the constructor sets the pointer the
        // initial integration time stands in.
        g.integrationTimes = {double(frames ? frames->integrationTimeInForceUs() : FrameDescription::InitialIntegrationUs)};
        g.subsectionStates = {0};
        return g;
    }

    const WorkbenchState &state;
};

namespace {
// The reference store of the stack: a new radiometric calibration (kind 31) drops the captured
// gathering, so the irradiance captures its spectrometers again.
class StackReferences : public ReferenceSpectra
{
public:
    // Keeps a reference to the stack's modeStore, which is declared before referenceStore and so
    // is built earlier and destroyed later.
    explicit StackReferences(ModeGathering &gathering)
        : gathering(gathering)
    {
    }
    void replaceStandardPair(int kind, const QVector<double> &xs, const QVector<double> &ys, double area) override
    {
        // The new pair is stored before the flag drops. Other kinds leave the captured gathering
        // as it is.
        ReferenceSpectra::replaceStandardPair(kind, xs, ys, area);
        if (kind == 31)
            gathering.gatheringDevicesCaptured = false;
    }

private:
    ModeGathering &gathering;
};

// A function-local static is created on first use and lasts until the program ends, so references
// to it outlive every stack. All stacks share the one object.
FollowUpHost &noPages()
{
    static FollowUpHost none;
    return none;
}

SpectrumFileHost &noFiles()
{
    static SpectrumFileHost none;
    return none;
}
} // namespace

// The order of the steps matters: each part takes references to parts made before it, and frames
// are connected last, when links and settings are in place.
MeasurementStack::MeasurementStack(WorkbenchState &state, const LaserDrivers &lightDrivers, QObject *parent)
    : QObject(parent)
    , state(state)
    , drivers(lightDrivers)
    , referenceStore(std::make_unique<StackReferences>(modeStore))
    , correctionStore(std::make_unique<DeviceCorrections>())
    , sessionHost(std::make_unique<SessionHost>())
{
    pipelineHost = std::make_unique<PipelineHost>(state);
    deviceSession = std::make_unique<DeviceSession>(*sessionHost, drivers);
    // The acquisition thread reads and sets the same state, from its own thread.
    deviceSession->threadInputs().setWorkbenchState(&state);
    measurement = std::make_unique<MeasurementPipeline>(*referenceStore, modeStore, *pipelineHost);
    followUps = std::make_unique<MeasurementHub>(*measurement, *MeasurementHubHost::none());
    frames = std::make_unique<FrameConductor>(*measurement, *followUps, state);
    // Closes a circle: the conductor needs the pipeline, the pipeline needs this host, and the
    // host asks the conductor for the integration time.
    pipelineHost->frames = frames.get();
    FrameLinks links;
    links.session = deviceSession.get();
    links.references = referenceStore.get();
    links.corrections = correctionStore.get();
    links.scanPoints = &noPages();
    afterFrames = std::make_unique<FrameFollowUpRunner>(state, *frames, measurement->spectrumFiles());
    afterFrames->setSession(deviceSession.get());
    // The runner goes first, so receivers of the signal find its work already done.
    links.followUpSink = [this](const FrameFollowUps &next) {
        afterFrames->run(next);
        Q_EMIT acquisitionFollowUp(next);
    };
    frames->attach(std::move(links));
    followWorkbench();
    connectFrames();
}

// Members are destroyed in reverse order of declaration, which alone would remove the runner, the
// conductor and the pipeline before the session.
MeasurementStack::~MeasurementStack()
{
    // The thread stops before the parts it hands frames to go.
    endSession();
}

// Starting from the current settings keeps the fields the change does not touch; setting
// absorbance, for example, leaves the filters alone.
void MeasurementStack::changeSettings(const std::function<void(FrameSettings &)> &change)
{
    FrameSettings choices = frames->description().settings();
    change(choices);
    frames->description().setSettings(choices);
}

// Starting from the current links keeps the others, including the follow-up sink, when a single
// one is replaced.
void MeasurementStack::relink(const std::function<void(FrameLinks &)> &change)
{
    FrameLinks links = frames->links();
    change(links);
    frames->attach(std::move(links));
}

void MeasurementStack::followWorkbench()
{
    // The signals connected below report only later changes, so the present values are copied in
    // first.
    changeSettings([this](FrameSettings &choices) {
        choices.displayMode = state.displayMode();
        choices.recordId = state.lastAcquisitionId();
        choices.ramanCalibrationWaits = state.ramanCalibrationStandard() != 0;
    });
    takeWriterSettings();
    // Set from the acquisition thread too: the stack's own thread takes the change.
    connect(&state, &WorkbenchState::displayModeChanged, this,
            [this](int mode) { changeSettings([mode](FrameSettings &s) { s.displayMode = mode; }); });
    // The id comes with the signal instead of being read from the state again, so a change
    // delivered late still applies the value it was sent with.
    connect(&state, &WorkbenchState::lastAcquisitionIdChanged, this,
            [this](const QUuid &id) { changeSettings([id](FrameSettings &s) { s.recordId = id; }); });
    connect(&state, &WorkbenchState::ramanCalibrationStandardChanged, this, [this](int standard) {
        changeSettings([standard](FrameSettings &s) { s.ramanCalibrationWaits = standard != 0; });
    });
    // Unlike the handlers above, this slot reads the state when it runs, so after several quick
    // changes the last run leaves the latest settings.
    connect(&state, &WorkbenchState::writerSettingsChanged, this, &MeasurementStack::takeWriterSettings);
}

// One copy of the writer settings supplies all four fields, so they belong together.
void MeasurementStack::takeWriterSettings()
{
    const WriterSettings writers = state.writerSettings();
    changeSettings([&writers](FrameSettings &choices) {
        choices.rounding = writers.exportYRoundingEnabled;
        choices.roundingMode = writers.exportYRoundingMode;
        choices.radiationStart = writers.radiationRangeStart;
        choices.radiationEnd = writers.radiationRangeEnd;
    });
}

void MeasurementStack::setAbsorbanceShown(bool shown)
{
    changeSettings([shown](FrameSettings &s) { s.absorbance = shown; });
}

void MeasurementStack::setLiveFilterSwitches(const LiveFilterSwitches &switches)
{
    changeSettings([&switches](FrameSettings &s) { s.filters = switches; });
}

// Passing null restores the built-in answers of the forwarding hosts.
void MeasurementStack::attachSessionAndPipeline(DeviceSessionHost *session, MeasurementPipelineHost *pipeline)
{
    sessionHost->attached = session;
    pipelineHost->attached = pipeline;
}

// The pages serve twice, as host of the follow-up and as the conductor's scan points, so both are
// switched together. Null pages or files are replaced by the shared empty hosts, because the
// pipeline takes references.
void MeasurementStack::attachFollowUps(FollowUpHost *pages, SpectrumFileHost *files, MeasurementHubHost *hubHost)
{
    measurement->setFollowUpHosts(pages ? *pages : noPages(), files ? *files : noFiles());
    followUps->setHost(hubHost);
    relink([pages](FrameLinks &links) { links.scanPoints = pages ? pages : &noPages(); });
}

void MeasurementStack::attachViews(FrameViewHost *frameView, FollowUpView *followUpView)
{
    relink([frameView](FrameLinks &links) { links.view = frameView; });
    afterFrames->setView(followUpView);
}

void MeasurementStack::attachRecordStore(DataSource *store)
{
    relink([store](FrameLinks &links) { links.store = store; });
}

void MeasurementStack::connectFrames()
{
    // After endSession there are no events left to connect to.
    if (!deviceSession)
        return;
    // Qt must know the type by this name to carry it in a queued call between threads.
    qRegisterMetaType<QVector<double>>("QVector<double>");
    deviceSession->events().forwardFinishedSpectra(this, [this](QVector<double> x, QVector<double> dark, QVector<double> y, int code) {
        takeFrame(std::move(x), std::move(dark), std::move(y), code);
    });
}

// The conductor and the runner hold plain pointers to the session, so both are cleared before it
// is destroyed. A second call finds nothing left to destroy.
void MeasurementStack::endSession()
{
    if (frames)
        relink([](FrameLinks &links) { links.session = nullptr; });
    if (afterFrames)
        afterFrames->setSession(nullptr);
    deviceSession.reset();
}

// The vectors arrive by value and are moved on, so the samples are not copied again here.
void MeasurementStack::takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code)
{
    frames->takeFrame(std::move(wavelengths), std::move(dark), std::move(spectrum), code);
}
