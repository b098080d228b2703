#include "PythonProcess.h"

#include "CallTrace.h"

namespace {
PythonProcess *thePythonProcess = nullptr;
}

PythonProcess::PythonProcess()
    : QThread(nullptr)
{
}

PythonProcess::~PythonProcess()
{
    stopping.store(true);
    wait();
}

PythonProcess *PythonProcess::getInstance()
{
    if (!thePythonProcess)
        thePythonProcess = new PythonProcess();
    return thePythonProcess;
}

void PythonProcess::resetInstance()
{
    delete thePythonProcess;
    thePythonProcess = nullptr;
}

void PythonProcess::setPyExePath(const QString &path)
{
    exePath = path;
    CallTrace::record("PythonProcess::setPyExePath(" + path + ")");
}

QString PythonProcess::pyExePath() const
{
    return exePath;
}

void PythonProcess::stopPyExe()
{
    stopping.store(true);
    CallTrace::record("PythonProcess::stopPyExe()");
}

void PythonProcess::run()
{
    // No service is started yet: the thread ends at once.
}
