#pragma once

#include "ui/widgets/AcquisitionCommands.h"

#include <functional>

// The window's acquisition commands for the calibration adapters: counts the single acquisitions
// and runs what a test hangs on them; every other command does nothing.
class CountedAcquisitionCommands : public AcquisitionCommands
{
public:
    void singleCollect() override
    {
        ++singles;
        if (onSingle)
            onSingle();
    }
    void continueCollect() override {}
    void darkCollect() override {}
    void signalDarkCollect() override {}
    void lightCollect() override {}
    bool periodCollect(QString, int) override { return false; }
    void collectFinished() override {}

    int singles = 0;
    std::function<void()> onSingle;
};
