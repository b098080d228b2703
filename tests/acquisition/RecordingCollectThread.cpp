#include "RecordingCollectThread.h"

#include <chrono>
#include <thread>

void RecordingCollectThread::collectContinuous()
{
    // The destructor tests let this run on while the thread object is being
    // destroyed: after the first lines it touches only locals and the base part.
    ProcedureLog *const procedureLog = log;
    const bool hang = ignoreStop;
    procedureLog->add("collectContinuous");
    if (!blockContinuous)
        return;
    procedureLog->started.release();
    if (hang) {
        procedureLog->release.acquire();
        procedureLog->add("collectContinuous ended");
        return;
    }
    // Ends when the task code changes, as the real loop does between frames.
    while (getTaskType() == TaskContinuous || getTaskType() == TaskDarkNextFrame)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    procedureLog->add("collectContinuous ended");
}
