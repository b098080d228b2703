#include "CameraStandardizationProbe.h"
#include "PanoramaCameraProbe.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/PanoramaCamera.h"
#include "imaging/camera/PanoramaCameraThread.h"
#include "ui/imaging/CameraGroup.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraStandardization.h"
#include "MainWindowFixture.h"
#include "platform/toupcam/ToupcamSim.h"
#include "platform/zmotion/ZMotionSim.h"
#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "imaging/stage/MovingPlatform.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include "MainWindowProbe.h"

// The camera commands as the window composes them: the field of view reaches both previews, the
// crosshair follows its mark, and the snapshot is the small preview's frame with rulers.
TEST_F(MainWindowTest, CameraCommandsReachBothPreviewsAndTheSnapshot)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    ASSERT_TRUE(closePanelCamera());
    ASSERT_NE(panelsOf(w).bigCameraWidget, nullptr);
    CameraPreview *small = panelsOf(w).cameraGroup->preview();
    BigWindowCameraPreview *big = panelsOf(w).bigCameraWidget->preview();
    EXPECT_TRUE(panelsOf(w).microscopeWidget->isAncestorOf(panelsOf(w).cameraGroup));
    EXPECT_EQ(panelsOf(w).cameraGroup->title(), QString::fromUtf8("摄像头"));

    // "标尺设置": shown, not modal; confirming applies to both previews.
    w->action("cameraStandardizationAct")->trigger();
    EXPECT_TRUE(panelsOf(w).cameraStandardization->isVisible());
    EXPECT_FALSE(panelsOf(w).cameraStandardization->isModal());
    CameraStandardizationProbe::lengthEdit(*panelsOf(w).cameraStandardization)->setText("0.5");
    CameraStandardizationProbe::widthEdit(*panelsOf(w).cameraStandardization)->setText("0.375");
    panelsOf(w).cameraStandardization->cameraPictureRuler();
    EXPECT_EQ(small->overlay().fovX, 0.5);
    EXPECT_EQ(big->overlay().fovY, 0.375);
    EXPECT_FALSE(panelsOf(w).cameraStandardization->isVisible());

    // "打开十字准星" starts checked; its mark goes to both previews.
    EXPECT_TRUE(w->action("cameraCrosshairAct")->isChecked());
    w->action("cameraCrosshairAct")->trigger();
    EXPECT_FALSE(small->overlay().crosshairVisible);
    EXPECT_FALSE(big->overlay().crosshairVisible);
    w->action("cameraCrosshairAct")->trigger();
    EXPECT_TRUE(small->overlay().crosshairVisible);
    EXPECT_TRUE(big->overlay().crosshairVisible);

    // "打开摄像头大窗".
    w->action("openBigCameraAct")->trigger();
    EXPECT_TRUE(panelsOf(w).bigCameraWidget->isVisible());
    EXPECT_EQ(panelsOf(w).bigCameraWidget->windowTitle(), QString::fromUtf8("显微镜摄像头"));

    // "保存摄像头图像": nothing while the camera is closed.
    w->action("saveCameraImgAct")->trigger();
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // The camera opened: its frame size shapes both previews, and frames reach the small one.
    ToupcamSim::setFrameSize(64, 48);
    MainWindowProbe(w).cameraThread().openCamera(0);
    ASSERT_TRUE(waitFor([] { return CameraPreview::frameSize() == QSize(64, 48); }));
    EXPECT_EQ(BigWindowCameraPreview::frameSize(), QSize(64, 48));
    small->resize(320, 240);
    ASSERT_TRUE(waitFor([small] { return small->showingFrames && !small->keptFrame.isNull(); }));
    small->grab();
    ASSERT_FALSE(small->savedImage.isNull());
    const QString path = TestSupport::makeTempDir("snapshot") + "/camera.PNG";
    prompter.pathAnswers = QStringList{path};
    w->action("saveCameraImgAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存文件"));
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("成功"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("保存成功!"));
    const QImage saved(path, "PNG");
    EXPECT_EQ(saved.size(), QSize(1415, 1090));
}

// The panorama window as the window composes it: made once at start-up without a parent, shown
// by "保存摄像头全景拼接的图像" only while the camera is open, over the field of view of the
// standardisation window, with its progress on the stage panel's bar.
TEST_F(MainWindowTest, PanoramaWindowTakesAPanoramaOverTheCameraAndTheStagePanel)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    ASSERT_TRUE(closePanelCamera());
    PanoramaCamera *panorama = panelsOf(w).panoramaCamera;
    ASSERT_NE(panorama, nullptr);
    EXPECT_EQ(panorama->parent(), nullptr);
    EXPECT_FALSE(panorama->isVisible());

    w->action("savePanoramaImgAct")->trigger();
    EXPECT_FALSE(panorama->isVisible());
    ToupcamSim::setFrameSize(64, 48);
    MainWindowProbe(w).cameraThread().openCamera(0);
    ASSERT_TRUE(MainWindowProbe(w).cameraThread().isCameraOpen());
    w->action("savePanoramaImgAct")->trigger();
    EXPECT_TRUE(panorama->isVisible());

    // A field of view of 0 x 0 mm makes no tiles.
    CameraStandardizationProbe::lengthEdit(*panelsOf(w).cameraStandardization)->setText("0");
    CameraStandardizationProbe::widthEdit(*panelsOf(w).cameraStandardization)->setText("0");
    panelsOf(w).cameraStandardization->cameraPictureRuler();
    prompter.prompts.clear();
    PanoramaCameraProbe::okButton(*panorama)->click();
    ASSERT_EQ(prompter.texts(), QStringList{QString::fromUtf8("全景图大小无效！")});
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("全景图保存"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("全景图大小无效！"));
    EXPECT_TRUE(panorama->isVisible());

    CameraStandardizationProbe::lengthEdit(*panelsOf(w).cameraStandardization)->setText("1");
    CameraStandardizationProbe::widthEdit(*panelsOf(w).cameraStandardization)->setText("0.75");
    panelsOf(w).cameraStandardization->cameraPictureRuler();
    PanoramaCameraProbe::xSizeEdit(*panorama)->setText("2");
    PanoramaCameraProbe::ySizeEdit(*panorama)->setText("1.5");
    const QString folder = TestSupport::makeTempDir("panorama");
    // No stage chosen: four tiles of one place would be no panorama; the operator hears why.
    prompter.prompts.clear();
    prompter.pathAnswers = QStringList{folder + "/nostage.png"};
    PanoramaCameraProbe::okButton(*panorama)->click();
    ASSERT_TRUE(waitFor([&] { return prompter.prompts.size() == 2; }));
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("全景图保存"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("平台移动失败，全景图未保存：未选择移动平台类型"));
    EXPECT_FALSE(QFile::exists(folder + "/nostage.png"));

    // The three-axis stage on its controller, and a name typed without an ending under the PNG type.
    ZMotionSim::reset();
    ConfigManager::getInstance()->setControllerAddress("192.168.0.11");
    ConfigManager::getInstance()->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
    ASSERT_TRUE(ZMotionSim::loadScenario(R"({"address":"192.168.0.11","resolution":[1000,1000,1000]})"));
    ASSERT_EQ(MainWindowProbe(w).movingPlatform().open(), 1);
    ASSERT_TRUE(MainWindowProbe(w).movingPlatform().isConnected());
    w->action("savePanoramaImgAct")->trigger();
    ASSERT_TRUE(panorama->isVisible());
    prompter.prompts.clear();
    prompter.pathAnswers = QStringList{folder + "/stage"};
    PanoramaCameraProbe::okButton(*panorama)->click();
    EXPECT_FALSE(panorama->isVisible());
    ASSERT_TRUE(waitFor([&] { return prompter.prompts.size() == 2; }));
    EXPECT_EQ(prompter.prompts[0].kind, "save");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存文件"));
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("成功"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("全景图保存成功"));
    EXPECT_EQ(panelsOf(w).microscopeWidget->progress(), 100);
    // Written as "stage.png", PNG inside; 2 x 2 tiles of the 64 x 48 frame halved.
    EXPECT_FALSE(QFile::exists(folder + "/stage"));
    QImageReader reader(folder + "/stage.png");
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), QSize(64, 48));
    ZMotionSim::reset();
}
