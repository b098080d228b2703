#pragma once

#include "acquisition/PriorityControl.h"

#include <atomic>

// Counts raises and restores; `raised` tells whether the thread is still up.
class FakePriorityControl : public PriorityControl
{
public:
    void raise() override
    {
        ++raises;
        raised.store(true);
    }
    void restore() override
    {
        ++restores;
        raised.store(false);
    }

    std::atomic<int> raises { 0 };
    std::atomic<int> restores { 0 };
    std::atomic<bool> raised { false };
};
