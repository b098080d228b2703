// The microscope camera: the field of view typed in "标尺设置", the live image in the stage panel's
// camera group and in the big window with their millimetre rulers, a measurement dragged over the
// big image, the snapshot with its large rulers and a panorama walked over the stage, both read
// back by Python.
#include "CameraStandardizationProbe.h"
#include "PanoramaCameraProbe.h"
#include "../WalkDriver.h"

#include "app/AppPaths.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/imaging/CameraDividingRule.h"
#include "ui/imaging/CameraGroup.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/imaging/PanoramaCamera.h"
#include "imaging/camera/PanoramaCameraThread.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include "MainWindowProbe.h"

namespace {

// The image's kind and size from its own bytes: the PNG signature and IHDR.
const char *const pngHeader = R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
ok = b[:8] == b'\x89PNG\r\n\x1a\n' and b[12:16] == b'IHDR'
w, h = struct.unpack('>II', b[16:24]) if ok else (0, 0)
ok = ok and (w, h) == (int(sys.argv[2]), int(sys.argv[3]))
print(('ok ' if ok else '') + 'PNG %s, %dx%d' % (ok, w, h))
)";

// Compares the whole text with each prompt recorded so far. The list is not cleared here, so a
// text that an earlier step produced would match as well; the two callers below look for different
// messages.
bool prompted(Walk::Driver &d, const QString &text)
{
    for (const ScriptedPrompter::Prompt &p : d.prompter->prompts)
        if (p.text == text)
            return true;
    return false;
}

} // namespace

// The steps depend on their order. The field of view stored first gives the rulers their tick
// counts, the second step connects the stage and waits for an open camera, the snapshot and the
// panorama rely on both, and the last step undoes the stage mode again.
void walkCamera(Walk::Driver &d)
{
    using namespace Walk;
    MainWindow *w = d.window;

    d.step("标尺设置: the field of view of 20X stored and applied", [&](QJsonObject &s) {
        d.pressInMenu(d.action("cameraStandardizationAct", "标尺设置"));
        CameraStandardization *ruler = panelsOf(w).cameraStandardization;
        expect("标尺设置", "the window shown", [&] { return ruler->isVisible(); }, [] { return QString("hidden"); });
        ruler->move(300, 200);
        d.chooseText(CameraStandardizationProbe::objectiveBox(*ruler), "20X", "当前物镜倍数");
        d.typeInto(CameraStandardizationProbe::lengthEdit(*ruler), "0.48");
        d.typeInto(CameraStandardizationProbe::widthEdit(*ruler), "0.36");
        d.screenshot("camera-ruler");
        QTest::mouseClick(CameraStandardizationProbe::okButton(*ruler), Qt::LeftButton);
        const QString path = AppPaths::applicationDir() + "/ObjectiveLensData.csv";
        // Declared outside the condition because the failure text and the step's result both
        // report the content of the last read.
        QByteArray bytes;
        // The file is opened anew at each evaluation. A file that cannot be opened gives an empty
        // array, and value(1) gives an empty entry when there is no second line, so both cases
        // just compare unequal. The comparison is exact: a carriage return at the end of the line
        // would fail it.
        expect("确定", "the window closed and the second line 1,0.48,0.36 in " + path, [&] {
            QFile file(path);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return !ruler->isVisible() && bytes.split('\n').value(1) == "1,0.48,0.36";
        }, [&] { return QString("file: %1").arg(QString::fromUtf8(bytes)); });
        // Comparing doubles with == works here as long as the previews hold the value parsed from
        // the typed text: "0.48" and the literal 0.48 give the same double. Any arithmetic on the
        // way would call for a tolerance.
        expect("确定", "both previews at 0.48 x 0.36 mm", [&] {
            return panelsOf(w).cameraGroup->preview()->overlay().fovX == 0.48 &&
                   panelsOf(w).bigCameraWidget->preview()->overlay().fovY == 0.36 && ruler->rulerSet;
        }, [] { return QString("not applied"); });
        s["file"] = QString::fromUtf8(bytes);
    });

    d.step("摄像头: live frames in the stage panel's camera group with rulers", [&](QJsonObject &s) {
        QAction *stage = d.action("microscopeRunningModeAct", "开启三轴显微移动平台");
        // A checkable action: pressing it toggles the mark its slot reads.
        if (!stage->isChecked())
            d.pressInMenu(stage);
        // Read once with no waiting, so the type has to be stored by the time the press returns.
        // When the action was already checked nothing is pressed, and the stored type must be 3
        // from before.
        if (ConfigManager::getInstance()->getMotorAxisType() != 3)
            throw Failure("开启三轴显微移动平台", "\"motoraxistype\" 3 stored",
                          QString::number(ConfigManager::getInstance()->getMotorAxisType()));
        // indexOf gives -1 for a widget that is not a tab of leftTabWidget. The closing step uses
        // the same lookup to see that the page has gone again.
        const int page = panelsOf(w).leftTabWidget->indexOf(panelsOf(w).microscopeWidget);
        if (page < 0)
            throw Failure("开启三轴显微移动平台", "the page 显微镜", "not placed");
        // The stage connects from its own thread; the panorama below walks over it.
        expect("开启三轴显微移动平台", "the simulated stage connected",
               [&] { return MainWindowProbe(d.window).movingPlatform().isConnected(); }, [] { return QString("not connected"); });
        // Brings the page to the front before the preview's size is compared with its frame and
        // before the screenshot is taken.
        panelsOf(w).leftTabWidget->setCurrentIndex(page);
        // The stage panel started the camera shortly after the window's start, through the stage's thread.
        ToupCameraThread *camera = &MainWindowProbe(w).cameraThread();
        // Both parts are needed: the thread's run ends once it has done the opening, while the
        // camera stays open after it. A finished thread alone could also mean that the opening
        // failed.
        expect("the window's start", "the camera opened by the stage panel", [&] { return camera->isFinished() && camera->isCameraOpen(); },
               [&] { return QString("camera thread %1, open %2").arg(camera->isRunning() ? "running" : camera->isFinished() ? "ended" : "not started").arg(int(camera->isCameraOpen())); });
        CameraPreview *preview = panelsOf(w).cameraGroup->preview();
        // The kept frame must have the label's present size, so one scaled for an earlier layout
        // does not count. The saved image is asked for too.
        expect("opening the camera", "frames shown in the small preview at its size", [&] {
            return preview->showingFrames && preview->keptFrame.size() == preview->size() && !preview->savedImage.isNull();
        }, [&] {
            return QString("showing %1, kept %2x%3, label %4x%5")
                .arg(preview->showingFrames)
                .arg(preview->keptFrame.width())
                .arg(preview->keptFrame.height())
                .arg(preview->width())
                .arg(preview->height());
        });
        // Counted before the wait below, so the result shows whether the ticks were already there
        // or came with a later paint.
        const int xTicks = panelsOf(w).cameraGroup->xRuler()->ticks().size();
        // Ticks stand at both ends of a ruler, so there is one more than there are intervals: 0.48
        // / 0.02 = 24 intervals give 25 ticks, and 0.36 / 0.02 = 18 give 19. The field of view
        // typed in the first step has to be in force for this.
        expect("the rulers painted", "25 X and 19 Y ticks (0.48 x 0.36 mm at 0.02 mm)", [&] {
            return panelsOf(w).cameraGroup->xRuler()->ticks().size() == 25 && panelsOf(w).cameraGroup->yRuler()->ticks().size() == 19;
        }, [&] { return QString("%1 X ticks").arg(panelsOf(w).cameraGroup->xRuler()->ticks().size()); });
        s["smallPreview"] = rectText(preview->geometry());
        s["xTicksBefore"] = xTicks;
        d.screenshot("camera-small");
    });

    d.step("打开摄像头大窗: the big window with a Control-drag circle", [&](QJsonObject &s) {
        d.pressInMenu(d.action("openBigCameraAct", "打开摄像头大窗"));
        BigCameraWidget *big = panelsOf(w).bigCameraWidget;
        // The pixmap is asked for by value, and it is null until a first frame has been set on the
        // label.
        expect("打开摄像头大窗", "the window shown with frames", [&] {
            return big->isVisible() && !big->preview()->pixmap(Qt::ReturnByValue).isNull();
        }, [] { return QString("no frame"); });
        QAction *cross = d.action("cameraCrosshairAct", "打开十字准星");
        // The mark starts on; off and on again puts the crosshair on both previews.
        d.press(cross);
        d.press(cross);
        expect("打开十字准星", "the crosshair on both previews", [&] {
            return cross->isChecked() && big->preview()->overlay().crosshairVisible &&
                   panelsOf(w).cameraGroup->preview()->overlay().crosshairVisible;
        }, [] { return QString("not on"); });
        BigWindowCameraPreview *preview = big->preview();
        // A third of the way in leaves room for the 80 pixels to the right in any preview wider
        // than 120 pixels.
        const QPoint from(preview->width() / 3, preview->height() / 3);
        const QPoint to = from + QPoint(80, 0);
        QTest::mousePress(preview, Qt::LeftButton, Qt::ControlModifier, from);
        // Built by hand because QTest::mouseMove takes no modifiers. A move changes no button,
        // hence NoButton first, while the second button argument says that the left one is still
        // held; without it the move would not look like part of a drag.
        QMouseEvent move(QEvent::MouseMove, to, preview->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::LeftButton, Qt::ControlModifier, to);
        // The centre has to equal the press point exactly. It would be the release point, 80
        // pixels further right, if the drag were taken the wrong way round.
        expect("Control-drag", "circle mode around the press point", [&] {
            return preview->overlay().circleMode && preview->overlay().circleCentre == from;
        }, [] { return QString("no circle"); });
        // A measurement in the small preview: 100 pixels.
        CameraPreview *small = panelsOf(w).cameraGroup->preview();
        // The same gesture as above but without Control, which makes it a measurement in place of
        // a circle. Press and release share y = 40, so the length is the plain difference 120 - 20
        // = 100.
        QTest::mousePress(small, Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
        QMouseEvent line(QEvent::MouseMove, QPoint(120, 40), small->mapToGlobal(QPoint(120, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(small, &line);
        QTest::mouseRelease(small, Qt::LeftButton, Qt::NoModifier, QPoint(120, 40));
        // Pixels become ticks and ticks become millimetres. With 20 pixels per tick and 0.02 mm
        // per tick, for instance, 100 pixels are 5 ticks and the text is "0.1000(mm)". The scale
        // comes from the overlay itself, so this checks the drag and the format; the tick counts
        // above check the scale.
        const QString expected = QString::number(100 / small->overlay().pxPerTickX * small->overlay().tickMm, 'f', 4) + "(mm)";
        expect("a drag of 100 pixels", expected, [&] { return small->overlay().measurement() == expected; },
               [&] { return small->overlay().measurement(); });
        s["bigWindow"] = rectText(big->geometry());
        s["measurement"] = expected;
        d.screenshot("camera-big");
    });

    d.step("保存摄像头图像: the snapshot with its large rulers", [&](QJsonObject &s) {
        const QString path = d.file("camera-snapshot.png");
        // The answer has to be queued before the press, because the save dialog asks for its path
        // while the action runs.
        d.prompter->pathAnswers << path;
        d.press(d.action("saveCameraImgAct", "保存摄像头图像"));
        expect("保存摄像头图像", "\"保存成功!\" and the file", [&] { return prompted(d, "保存成功!") && QFile::exists(path); },
               [] { return QString("no success"); });
        s["image"] = path;
        // The two numbers are the width and height that the script compares with the ones in the
        // file's IHDR.
        s["check"] = d.pythonCheck("保存摄像头图像", pngHeader, {path, "1415", "1090"});
    });

    d.step("保存摄像头全景拼接的图像: a 2 x 2 panorama walked over the stage", [&](QJsonObject &s) {
        // The stage step above waited for the stage to connect: a move of one that is not fails.
        d.pressInMenu(d.action("savePanoramaImgAct", "保存摄像头全景拼接的图像"));
        PanoramaCamera *panorama = panelsOf(w).panoramaCamera;
        expect("保存摄像头全景拼接的图像", "the window 全景图保存 shown", [&] { return panorama->isVisible(); },
               [] { return QString("hidden"); });
        panorama->move(320, 220);
        // Two fields of view of 0.48 x 0.36 mm each way.
        d.typeInto(PanoramaCameraProbe::xSizeEdit(*panorama), "0.96");
        d.typeInto(PanoramaCameraProbe::ySizeEdit(*panorama), "0.72");
        d.screenshot("camera-panorama");
        const QString path = d.file("camera-panorama.png");
        d.prompter->pathAnswers << path;
        QTest::mouseClick(PanoramaCameraProbe::okButton(*panorama), Qt::LeftButton);
        // The message, the file and the full bar are wanted together, so the image is not read
        // back on the strength of one of them alone.
        expect("确定", "\"全景图保存成功\" and the file, the stage panel's bar at 100", [&] {
            return prompted(d, "全景图保存成功") && QFile::exists(path) && panelsOf(w).microscopeWidget->progress() == 100;
        }, [&] {
            return QString("tiles %1 x %2, saving %3, bar %4")
                .arg(panorama->tilesX)
                .arg(panorama->tilesY)
                .arg(panorama->captureThread().saving.load())
                .arg(panelsOf(w).microscopeWidget->progress());
        });
        // The camera looks where the stage stands: the four fields the panorama walked over differ.
        const QImage stitched(path);
        // Integer division drops an odd last column or row, so the four quarters have the same
        // size. For an image that did not load both halves are 0, the pixel loops below do not
        // run, and the null test after them reports it.
        const int halfW = stitched.width() / 2, halfH = stitched.height() / 2;
        QVector<QImage> quarters;
        // q % 2 picks the column and q / 2 the row: q = 2 is column 0, row 1, the lower left
        // quarter. Format_Grayscale8 holds one byte per pixel, which is what lets the loop below
        // index a scan line by x.
        for (int q = 0; q < 4; ++q)
            quarters << stitched.copy((q % 2) * halfW, (q / 2) * halfH, halfW, halfH).convertToFormat(QImage::Format_Grayscale8);
        QStringList differences;
        // Starts above any possible mean, since two grey values differ by 255 at most.
        double least = 1e9;
        // b starts after a, so each of the six pairs is compared once and no quarter with itself.
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
                double sum = 0;
                for (int y = 0; y < halfH; ++y) {
                    // Rows are fetched one by one because QImage pads its scan lines, so the
                    // pixels of a quarter need not be contiguous. The const form does not detach
                    // the image.
                    const uchar *p = quarters[a].constScanLine(y), *r = quarters[b].constScanLine(y);
                    for (int x = 0; x < halfW; ++x)
                        sum += std::abs(int(p[x]) - int(r[x]));
                }
                // The mean does not depend on the image's size, so the limit below holds for any
                // frame. The test avoids a division by zero for an empty image.
                const double mean = halfW * halfH > 0 ? sum / (double(halfW) * halfH) : 0;
                least = std::min(least, mean);
                differences << QString::number(mean, 'f', 2);
            }
        // The smallest of the six means decides: if only two fields show the same picture, their
        // mean falls towards 0 and the step fails even when the other five pairs differ clearly.
        if (stitched.isNull() || least < 2.0)
            throw Failure("保存摄像头全景拼接的图像", "four different fields (mean grey difference of every pair >= 2)",
                          stitched.isNull() ? QString("no image") : differences.join(" "));
        s["tileDifferences"] = differences.join(" ");
        const QSize frame = CameraPreview::frameSize();
        s["image"] = path;
        s["tiles"] = QString("%1 x %2").arg(panorama->tilesX).arg(panorama->tilesY);
        // The expected size is the frame's, rounded down to even numbers, because two equal tiles
        // of whole pixels fill each direction. A frame of 1361 x 1021, for example, would give
        // 1360 x 1020; both expressions round the same way.
        s["check"] = d.pythonCheck("保存摄像头全景拼接的图像", pngHeader,
                                   {path, QString::number(frame.width() - frame.width() % 2),
                                    QString::number(frame.height() / 2 * 2)});
    });

    d.step("摄像头: closed", [&](QJsonObject &) {
        panelsOf(w).bigCameraWidget->close();
        MainWindowProbe(w).cameraThread().stopCamera();
        QAction *stage = d.action("microscopeRunningModeAct", "开启三轴显微移动平台");
        // Pressing toggles the mark, so an action that is already off must be left alone or the
        // press would switch the stage on.
        if (stage->isChecked())
            d.pressInMenu(stage);
        expect("closing the camera", "the big window hidden and the page 显微镜 gone", [&] {
            return !panelsOf(w).bigCameraWidget->isVisible() && panelsOf(w).leftTabWidget->indexOf(panelsOf(w).microscopeWidget) < 0;
        }, [] { return QString("still there"); });
    });
}

// Constructing this file-scope object registers the walk under its name during static
// initialisation, before main runs. Nothing in this file calls walkCamera directly.
static Walk::WalkSteps registeredCamera("54-camera", &walkCamera);
