/*
 * Answers questions about the running acquisition by asking the thread at each call. The thread
 * pointer is held by reference and tested every time, so it may be null or replaced between calls.
 * Nothing is cached, so two successive answers can differ.
 */
#include "measurement/AcquisitionStatus.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "measurement/SessionLights.h"

bool AcquisitionStatus::acquisitionRunning() const
{
    return thread && thread->isRunning();
}

bool AcquisitionStatus::acquiring() const
{
    return thread && thread->isCollecting();
}

bool AcquisitionStatus::scanRunning() const
{
    return thread && thread->isScanning();
}

bool AcquisitionStatus::lightsOnForFrames() const
{
    // A held light counts even without a thread.
    if (lights.lightHeldOn())
        return true;
    // Automatic laser mode is not enough: with the manual laser interface configured the answer is
    // still false.
    return thread && thread->getLaserMode() == CollectThread::LaserAuto
           && ConfigManager::getInstance()->getLaser() != LaserInterfaceManual;
}

std::array<quint16, 2> AcquisitionStatus::frameNumbers() const
{
    if (!thread)
        return {{0, 0}};
    return {{thread->getFrameNumber(0), thread->getFrameNumber(1)}};
}

double AcquisitionStatus::lastReadTimeMs() const
{
    return thread ? thread->getLastReadTimeMs() : 0.0;
}

bool AcquisitionStatus::superSpeedFinished() const
{
    return thread && thread->isSuperSpeedFinished();
}

quint32 AcquisitionStatus::fullScaleCount() const
{
    return thread ? thread->getFullScaleCount() : 0;
}
