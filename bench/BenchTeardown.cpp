/*
 * Keeps a stack of callbacks that is emptied as it runs.
 */
#include "BenchTeardown.h"

#include <vector>

namespace {

std::vector<std::function<void()>> &steps()
{
    static std::vector<std::function<void()>> registered;
    return registered;
}

} // namespace

void atBenchTeardown(std::function<void()> step)
{
    steps().push_back(std::move(step));
}

void runBenchTeardown()
{
    auto &registered = steps();
    while (!registered.empty()) {
        // Taken off the list before it runs, so a step may register another.
        const std::function<void()> step = std::move(registered.back());
        registered.pop_back();
        step();
    }
}
