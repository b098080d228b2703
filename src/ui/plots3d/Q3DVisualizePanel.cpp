#include "ui/plots3d/Q3DVisualizePanel.h"
#include "ui/widgets/DialogCloseButton.h"
#include "app/ImageFiles.h"

#include "ui/widgets/Prompter.h"
#include "ui/widgets/Toast.h"
#include "plots3d/Update3DVisualizePanelThread.h"
#include "plots3d/Visualize3DHost.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/plots3d/WT3DPlotBase.h"
#include "plots3d/WaterfallFeed.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTime>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
const int UpdateIntervalMs = 300;
const int ToastMs = 500;
const double ViewportShiftX = -0.05;
const double ViewportShiftY = 0.08;
} // namespace

Q3DVisualizePanel::Q3DVisualizePanel(Visualize3DHost &host, VisualizePanel *plotPage, QWidget *parent)
    : QWidget(parent), host(host), plotPage(plotPage)
{
    setObjectName(QStringLiteral("q3DVisualizePanel"));
    setWindowTitle(tr("三维谱图"));
    setMinimumSize(800, 600);

    plotWidget = new WT3DPlotBase(this);
    plotWidget->setObjectName(QStringLiteral("plot3D"));
    plotWidget->setLineCount(64);
    // The unit the plot pages show, not the default wavelength title, from the start.
    plotWidget->setXTitle(Waterfall::spectralTitle(host.shownXUnit()));
    queues = new WaterfallFeed(this);
    queues->worker()->setLineCount(plotWidget->lineCount());
    plotWidget->replot();

    orthoBox = new QCheckBox(tr("正交"), this);
    orthoBox->setObjectName(QStringLiteral("orthoCheckBox"));
    orthoBox->setChecked(true);
    resetButton = new QPushButton(tr("重置视图"), this);
    resetButton->setObjectName(QStringLiteral("resetViewButton"));
    saveButton = new QPushButton(tr("快速保存图像"), this);
    saveButton->setObjectName(QStringLiteral("saveImageButton"));
    auto *row = new QHBoxLayout;
    row->addWidget(orthoBox);
    row->addWidget(resetButton);
    row->addWidget(saveButton);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(plotWidget, 1);

    connect(orthoBox, &QCheckBox::stateChanged, plotWidget, [this](int state) { plotWidget->setOrtho(state == Qt::Checked); });
    connect(resetButton, &QPushButton::clicked, plotWidget, &WT3DPlotBase::resetView);
    connect(saveButton, &QPushButton::clicked, this, &Q3DVisualizePanel::onSaveImageBtnClicked);
    if (plotPage)
        connect(plotPage, &VisualizePanel::viewModeChange, this, &Q3DVisualizePanel::onViewModeChange);
    // Built in the worker, adopted here: the GL state and the drawn lines stay in this thread.
    connect(queues->worker(), &Update3DVisualizePanelThread::linesBuilt, this, &Q3DVisualizePanel::adoptBuiltLines,
            Qt::QueuedConnection);

    updateTimerId = startTimer(UpdateIntervalMs, Qt::CoarseTimer);
    plotWidget->setRotation(30, 0, -100);
    // This view's line axis points at the viewer: line 0, the newest spectrum, is drawn at its
    // near end, in front of the older ones.
    plotWidget->setLinesReversed(true);
    // From this side the intensity axis and its title stand at the right edge of the box, with
    // room to spare on the left: the picture moves left so the title is not cut at the window's
    // edge.
    plotWidget->setViewportShift(ViewportShiftX, ViewportShiftY);
    plotWidget->setTimeAxis(true);
    addDialogCloseButton(this);
}

Q3DVisualizePanel::~Q3DVisualizePanel()
{
    // The worker ends before the plot it feeds goes.
    stopFeeding();
}

void Q3DVisualizePanel::onLastDataChange()
{
    if (!feeding)
        return;
    QVector<double> x;
    QVector<double> y;
    if (!host.latestSpectrum(x, y))
        return;
    queues->push(x, y, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void Q3DVisualizePanel::tick()
{
    queues->tick();
}

void Q3DVisualizePanel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == updateTimerId) {
        tick();
        return;
    }
    QWidget::timerEvent(event);
}

void Q3DVisualizePanel::adoptBuiltLines(const WaterfallBatch &batch)
{
    // A build that finished while the window closed is not drawn.
    if (queues->stopped())
        return;
    plotWidget->adoptLines(batch);
    plotWidget->replot();
}

void Q3DVisualizePanel::onViewModeChange(int mode)
{
    plotWidget->setXTitle(Waterfall::spectralTitle(mode));
    plotWidget->replot();
}

QString Q3DVisualizePanel::onSaveImageBtnClicked(bool)
{
    QString folder = host.fastSavePath();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        // The chosen folder serves this save only; the fast-save setting stays as it is.
        folder = Prompter::instance()->getExistingDirectory(this, tr("选择保存的路径"), host.lastExportPath());
    }
    if (folder.isEmpty() || !QDir(folder).exists()) {
        Toast::showTip(tr("取消保存"), ToastMs, nullptr);
        return QString();
    }
    const QString path = folder + "/" + QStringLiteral("fastsave3DImg") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh.mm.ss.zzz")) +
                         QStringLiteral(".png");
    const QImage image = plotWidget->frameImage();
    QString why;
    if (image.isNull() || !ImageFiles::write(image, path, &why)) {
        const QString reason = image.isNull() ? QStringLiteral("0 no image of the plot") : why;
        Toast::showTip(tr("保存失败") + QString(" error[%1]").arg(reason), ToastMs, nullptr);
        return QString();
    }
    Toast::showTip(tr("保存成功") + QString("\n[%1]").arg(path), ToastMs, nullptr);
    return path;
}

void Q3DVisualizePanel::stopFeeding()
{
    feeding = false;
    if (plotPage)
        disconnect(plotPage, nullptr, this, nullptr);
    if (updateTimerId) {
        killTimer(updateTimerId);
        updateTimerId = 0;
    }
    queues->stop();
}

void Q3DVisualizePanel::closeEvent(QCloseEvent *event)
{
    stopFeeding();
    QWidget::closeEvent(event);
}
