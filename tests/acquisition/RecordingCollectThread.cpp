#include "RecordingCollectThread.h"

#include <chrono>
#include <thread>

void RecordingCollectThread::collectContinuous()
{
    log->add("collectContinuous");
    if (!blockContinuous)
        return;
    log->started.release();
    if (ignoreStop) {
        log->release.acquire();
        log->add("collectContinuous ended");
        return;
    }
    // Ends when the task code changes, as the real loop does between frames.
    while (taskType.load() == TaskContinuous || taskType.load() == TaskDarkNextFrame)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    log->add("collectContinuous ended");
}
