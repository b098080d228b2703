#include "ui/imaging/CameraDividingRule.h"

#include "ui/imaging/CameraPreview.h"

#include <QColor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QVBoxLayout>

CameraDividingRuleBase::CameraDividingRuleBase(bool horizontal, const CameraPreviewBase &preview,
                                               CameraRulerTicks::ScreenRuler kind, QWidget *parent)
    : QLabel(parent)
    , isHorizontal(horizontal)
    , preview(preview)
    , kind(kind)
{
    if (horizontal) {
        setMinimumHeight(30);
        setMaximumHeight(30);
        // As narrow as the preview above it: a wider ruler made the stage page wider than its side.
        setMinimumWidth(240);
    } else {
        setMaximumWidth(35);
        setMinimumSize(35, 1);
    }
}

void CameraDividingRuleBase::refresh()
{
    const PreviewOverlay &o = preview.overlay();
    pxPerTickX = o.pxPerTickX;
    pxPerTickY = o.pxPerTickY;
    fovX = o.fovX;
    fovY = o.fovY;
    tickMm = o.tickMm;
}

void CameraDividingRuleBase::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    refresh();
    lastTicks = isHorizontal ? CameraRulerTicks::screenX(fovX, tickMm, pxPerTickX, kind)
                             : CameraRulerTicks::screenY(fovY, tickMm, pxPerTickY);
    QPainter painter(this);
    painter.setPen(QPen(QColor(Qt::black), 2, Qt::SolidLine));
    painter.setFont(font());
    CameraRulerTicks::paint(painter, lastTicks);
}

void CameraDividingRuleBase::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The X ruler keeps its 295 pixels: a minimum of the preview's width + 15 would widen the
    // column that holds both, and with it the preview and the ruler again, without end.
    if (!isHorizontal)
        setMinimumSize(35, 1);
}

CameraDividingRule::CameraDividingRule(bool horizontal, const CameraPreviewBase &preview, QWidget *parent)
    : CameraDividingRuleBase(horizontal, preview, CameraRulerTicks::ScreenRuler::Small, parent)
{
}

BigWindowCameraDividingRule::BigWindowCameraDividingRule(bool horizontal, const CameraPreviewBase &preview,
                                                         QWidget *parent)
    : CameraDividingRuleBase(horizontal, preview, CameraRulerTicks::ScreenRuler::Big, parent)
{
}

QHBoxLayout *cameraViewLayout(QWidget *preview, QWidget *xRuler, QWidget *yRuler)
{
    auto *column = new QVBoxLayout;
    auto *gap = new QLabel;
    gap->setFixedHeight(1);
    column->addWidget(gap);
    column->addWidget(preview);
    column->addWidget(xRuler);
    // Height the image does not take stays below the X ruler.
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addWidget(yRuler);
    row->addLayout(column);
    return row;
}
