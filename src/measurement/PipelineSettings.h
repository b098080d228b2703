#pragma once

#include "processing/ProcessingSettings.h"

// The processing settings of the measurement pipeline: the ones the next frame will be measured
// with, set between frames (copied only when they differ from the last given), and the ones in
// force, which the pipeline takes from them at the start of each frame.
class PipelineSettings
{
public:
    PipelineSettings() = default;
    PipelineSettings(const PipelineSettings &) = delete;
    PipelineSettings &operator=(const PipelineSettings &) = delete;

    void set(const ProcessingSettings &settings)
    {
        if (settings != next)
            next = settings;
    }
    void setChain(const ProcessingChainSettings &chain)
    {
        if (chain != next.chain)
            next.chain = chain;
    }
    void setRunningMode(int mode) { next.runningMode = mode; }
    // The settings the next frame will be measured with.
    const ProcessingSettings &pending() const { return next; }
    // The settings the last frame was measured with.
    const ProcessingSettings &current() const { return inForce; }
    // The start of a frame: the pending settings come into force. Returns the running mode.
    int takePending()
    {
        if (inForce != next)
            inForce = next;
        return inForce.runningMode;
    }

private:
    ProcessingSettings next;
    ProcessingSettings inForce;
};
