/*
 * Takes the size of a panorama from the operator and starts its capture on a separate thread. The
 * host supplies the field of view and the file name and receives the progress, while the stage and
 * camera are passed on to the capture. cameraSave runs its checks in order and stops at the first
 * that fails, so the file name is asked for only when the rest is in order. The capture reports
 * back through signals.
 */
#include "ui/imaging/PanoramaCamera.h"

#include "imaging/stage/MovingPlatform.h"
#include "imaging/camera/PanoramaCameraThread.h"
#include "imaging/camera/PanoramaHost.h"
#include "imaging/camera/PanoramaPlan.h"
#include "ui/widgets/Prompter.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Spaces around the number are ignored, so " 20 " is 20. Empty or unreadable text gives 0, which
// the tile count then refuses.
double sizeFieldValue(const QLineEdit *edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

PanoramaCamera::PanoramaCamera(PanoramaHost *host, MovingPlatform &stage, ToupCameraThread &camera, QWidget *parent)
    : QWidget(parent)
    , host(host)
    , stage(stage)
    , camera(camera)
    , capture(std::make_unique<PanoramaCameraThread>())
{
    setWindowTitle(tr("全景图保存"));
    xSizeEdit = new QLineEdit("20", this);
    ySizeEdit = new QLineEdit("20", this);
    okButton = new QPushButton(tr("确定"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("拍摄全景大小(mm) X:"), this), 0, 0);
    grid->addWidget(xSizeEdit, 0, 1);
    grid->addWidget(new QLabel(tr("拍摄全景大小(mm) Y:"), this), 1, 0);
    grid->addWidget(ySizeEdit, 1, 1);
    grid->addWidget(okButton, 2, 0);
    grid->addWidget(cancelButton, 2, 1);
    connect(okButton, &QPushButton::clicked, this, &PanoramaCamera::cameraSave);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);

    // These are automatic connections: a signal emitted from the capture's running thread is
    // queued to the window's thread, so the slots may open message boxes and touch widgets.
    PanoramaCameraThread *thread = capture.get();
    connect(thread, &PanoramaCameraThread::panoramaImgDone, this, &PanoramaCamera::cameraSaveDone);
    connect(thread, &PanoramaCameraThread::updataCollectProgressBar, this, &PanoramaCamera::updataCollectProgressBar);
    connect(thread, &PanoramaCameraThread::panoramaStageFailed, this, &PanoramaCamera::cameraSaveStageFailed);
}

PanoramaCamera::~PanoramaCamera()
{
    // The end of a run tells a window that is going no more; the thread's destructor waits for it.
    capture->disconnect(this);
}

void PanoramaCamera::setHost(PanoramaHost *next)
{
    host = next;
}

// Without a host a default PanoramaHost stands in, so callers need no null check and a capture is
// refused by the ruler check.
PanoramaHost &PanoramaCamera::currentHost() const
{
    static PanoramaHost none;
    return host ? *host : none;
}

void PanoramaCamera::cameraSave()
{
    PanoramaHost &neighbours = currentHost();
    if (!neighbours.rulerSet()) {
        Prompter::instance()->information(this, tr("警告"), tr("请先在标尺中设置当前画幅长宽！"));
        return;
    }
    PanoramaCameraThread *thread = capture.get();
    // An early answer that spares the operator the file dialog. The dialog lies between this check
    // and startPanorama, so the result of startPanorama is the one that decides.
    if (thread->saving.load()) {
        Prompter::instance()->warning(this, tr("警告"), tr("全景图正在保存中！"));
        return;
    }
    // The frame only tells that the camera streams; the thread takes its own for the size.
    QImage frame;
    if (!camera.grabFrameImage(frame) || frame.isNull()) {
        Prompter::instance()->warning(this, tr("警告"), tr("摄像头未打开！"));
        close();
        return;
    }
    PanoramaCameraThread::Job job;
    job.fovX = neighbours.fieldOfViewX();
    job.fovY = neighbours.fieldOfViewY();
    // A size under half a field of view, a field of view of 0 or a size that is no number makes
    // no panorama.
    if (!PanoramaPlan::tileCounts(sizeFieldValue(xSizeEdit), sizeFieldValue(ySizeEdit), job.fovX, job.fovY, tilesX, tilesY)) {
        Prompter::instance()->warning(this, tr("全景图保存"), tr("全景图大小无效！"));
        return;
    }
    // tilesX and tilesY are already set here, so they keep the new counts even when no file is
    // chosen.
    panoramaPath = neighbours.askFileName();
    if (panoramaPath.isEmpty()) {
        Prompter::instance()->warning(this, tr("警告"), tr("文件打开失败！"));
        return;
    }
    job.panoramaPath = panoramaPath;
    job.tilesX = tilesX;
    job.tilesY = tilesY;
    if (!thread->startPanorama(job, &stage, &camera)) {
        Prompter::instance()->warning(this, tr("警告"), tr("全景图正在保存中！"));
        return;
    }
    // Only the window closes. The object stays, and its slots go on reporting progress and the end
    // of the capture.
    close();
}

void PanoramaCamera::cameraSaveDone()
{
    Prompter::instance()->information(this, tr("成功"), tr("全景图保存成功"));
}

// The fraction is cut off, so 99.9 is shown as 99 and 100 appears only when it is reached.
void PanoramaCamera::updataCollectProgressBar(double percent)
{
    currentHost().showCollectProgress(int(percent));
}

void PanoramaCamera::cameraSaveStageFailed(const QString &why)
{
    if (why.isEmpty())
        Prompter::instance()->warning(this, tr("全景图保存"), tr("平台移动失败，全景图未保存"));
    else
        Prompter::instance()->warning(this, tr("全景图保存"), tr("平台移动失败，全景图未保存：%1").arg(why));
}
