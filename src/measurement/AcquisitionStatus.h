#pragma once

#include <QtGlobal>

#include <array>

class CollectThread;
class SessionLights;

// What the window and the panels ask of the acquisition as it runs: whether the thread runs and
// what it does, whether a light shines on the frames, and the last frame's numbers, read time and
// full scale. Without a thread nothing runs and every count is 0.
class AcquisitionStatus
{
public:
    // thread: the acquisition thread the session drives, as it stands at each call.
    AcquisitionStatus(CollectThread *const &thread, const SessionLights &lights) : thread(thread), lights(lights) {}
    AcquisitionStatus(const AcquisitionStatus &) = delete;
    AcquisitionStatus &operator=(const AcquisitionStatus &) = delete;

    // The acquisition thread is running (a task under way, or one ending).
    bool acquisitionRunning() const;
    // A task is acquiring frames now.
    bool acquiring() const;
    // The task under way is the device scan.
    bool scanRunning() const;
    // A light shines on the frames read now: one held on, or the configured laser (or LED)
    // switched on by the thread for each acquisition. A manual laser is the operator's to know.
    bool lightsOnForFrames() const;
    // The device's frame number and frame interval of the last frame.
    std::array<quint16, 2> frameNumbers() const;
    // How long the last read took.
    double lastReadTimeMs() const;
    // The ultra-fast run has ended.
    bool superSpeedFinished() const;
    // The highest count the spectrometer read delivers.
    quint32 fullScaleCount() const;

private:
    CollectThread *const &thread;
    const SessionLights &lights;
};
