/*
 * Builds the settings, simulated devices, camera and stage for a test and takes them down again.
 * Camera and stage hold pointers to each other, so replaceCamera() and dropStage() unhook them
 * before deleting either. Log messages pass through capture() into a list shared under a mutex,
 * because camera and stage threads may log too.
 */
#include "CameraFixture.h"

#include <QStringList>

namespace {

QMutex messagesLock;
QStringList messages;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        // The lock covers only the append; the previous handler runs without it.
        QMutexLocker locker(&messagesLock);
        messages << text;
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

MovingPlatform *CameraFixture::theStage()
{
    if (!ownStage) {
        ownStage = std::make_unique<MovingPlatform>(ownCamera.get());
        if (ownCamera)
            ownCamera->setStage(ownStage.get());
    }
    return ownStage.get();
}

void CameraFixture::dropStage()
{
    // The camera must forget the stage before it is deleted, or its grabs would use a dangling
    // pointer.
    if (ownCamera)
        ownCamera->setStage(nullptr);
    ownStage.reset();
}

void CameraFixture::SetUp()
{
    sandbox = std::make_unique<SettingsSandbox>("camera");
    FixedWaits::setScale(0.01);
    dropStage();
    ToupcamSim::reset();
    ZMotionSim::reset();
    replaceCamera();
    {
        QMutexLocker locker(&messagesLock);
        messages.clear();
    }
    previousHandler = qInstallMessageHandler(capture);
}

void CameraFixture::TearDown()
{
    // The camera ends before the stage its grabs wait for and whose thread starts it.
    replaceCamera(false);
    ToupcamSim::reset();
    ZMotionSim::reset();
    qInstallMessageHandler(previousHandler);
    FixedWaits::setScale(1.0);
    sandbox.reset();
}

void CameraFixture::replaceCamera(bool fresh)
{
    connected = nullptr;
    receiver.camera = nullptr;
    if (ownCamera) {
        // The start, the stream and the handle are ended while both the camera and its stage still
        // exist.
        ownCamera->endStart();
        ownCamera->stopCamera();
        ownCamera->closeCamera();
    }
    dropStage();
    ownCamera.reset();
    if (!fresh)
        return;
    ownCamera = std::make_unique<ToupCameraThread>();
    receiver.camera = ownCamera.get();
}

ToupCameraThread *CameraFixture::camera()
{
    ToupCameraThread *c = ownCamera.get();
    // Connects once per camera; a second connection would deliver each pixmap twice.
    // replaceCamera() clears the mark, so a new camera gets its own connections.
    if (!connected) {
        // Queued to this thread, as to a preview on the GUI thread.
        QObject::connect(c, &ToupCameraThread::sendBackImg, &receiver,
                         [this](const QPixmap &p) { receiver.updateMyImg(p); });
        QObject::connect(c, &ToupCameraThread::sendImg, &receiver,
                         [this](const QPixmap &p) { receiver.updateBigImg(p); });
        connected = c;
    }
    return c;
}

bool CameraFixture::logged(const QString &text) const
{
    return loggedCount(text) > 0;
}

int CameraFixture::loggedCount(const QString &text) const
{
    QMutexLocker locker(&messagesLock);
    int n = 0;
    // Counts messages, not occurrences: a message holding the text twice adds one.
    for (const QString &m : messages)
        n += m.contains(text) ? 1 : 0;
    return n;
}

QStringList CameraFixture::settingCalls()
{
    QStringList out;
    for (const QString &entry : ToupcamSim::callLog()) {
        if (!entry.startsWith("callback|") && !entry.startsWith("Toupcam_PullImageV2"))
            out << entry;
    }
    return out;
}

