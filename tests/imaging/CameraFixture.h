#pragma once

#include "app/FixedWaits.h"
#include "imaging/stage/MovingPlatform.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "imaging/camera/ToupCameraThread.h"
#include "platform/toupcam/ToupcamSim.h"
#include "platform/zmotion/ZMotionSim.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMutex>
#include <QPixmap>

#include <memory>

// Collects the pixmaps the camera sends to the small preview and the big window;
// like a preview, it clears the hand-off flag once a small-preview frame is taken
// (unless told not to).
class FrameReceiver : public QObject
{
public:
    bool clearsFlag = true;
    ToupCameraThread *camera = nullptr;
    QList<QImage> small;
    QList<QImage> big;

    void updateMyImg(const QPixmap &pixmap)
    {
        small.append(pixmap.toImage());
        if (clearsFlag && camera)
            camera->frameInFlight.store(false);
    }
    void updateBigImg(const QPixmap &pixmap) { big.append(pixmap.toImage()); }
};

// A fresh settings store, simulated camera and camera thread per test, with the
// debug log captured. The opening wait is shortened (the simulated camera needs none).
class CameraFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's camera thread with receivers connected.
    ToupCameraThread *camera();
    // Deletes the test's camera (which ends its start, stream and handle) with the stage that was
    // given it; a new camera takes its place when fresh is set.
    void replaceCamera(bool fresh = true);
    bool logged(const QString &text) const;
    int loggedCount(const QString &text) const;
    static int countOf(const QStringList &log, const QString &entry) { return log.count(entry); }
    // Entries of the camera's call log other than frame announcements and pulls.
    static QStringList settingCalls();
    // The test's stage, made at its first use (so that it reads the settings set before it) and
    // handed to the camera, whose grabs wait out its moves, and given the camera to start in camera
    // mode; dropStage takes it back and deletes it.
    MovingPlatform *theStage();
    void dropStage();

    std::unique_ptr<SettingsSandbox> sandbox;
    FrameReceiver receiver;
    ToupCameraThread *connected = nullptr;
    std::unique_ptr<ToupCameraThread> ownCamera;
    std::unique_ptr<MovingPlatform> ownStage;
};
