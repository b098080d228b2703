/*
 * Keeps one camera thread object behind a file-level pointer: getInstance creates it when the
 * pointer is null, and resetInstance clears the pointer so a later call creates another.
 */
#include "ToupCameraThread.h"

#include "CallTrace.h"

namespace {
ToupCameraThread *theCameraThread = nullptr;
}

ToupCameraThread::ToupCameraThread()
    : QThread(nullptr)
{
}

ToupCameraThread *ToupCameraThread::getInstance()
{
    if (!theCameraThread)
        theCameraThread = new ToupCameraThread();
    return theCameraThread;
}

void ToupCameraThread::resetInstance()
{
    delete theCameraThread;
    theCameraThread = nullptr;
}

void ToupCameraThread::closeCamera()
{
    CallTrace::record("ToupCameraThread::closeCamera()");
    cameraOpen.store(false);
}
