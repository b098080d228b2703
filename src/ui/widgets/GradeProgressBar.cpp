/*
 * Draws a gradient strip into a pixmap for the bar label, cut off at the part of the width the
 * grade stands for. The constructor, setGrade and each resize end in updateBar, which builds the
 * picture anew from the label's current size and m_fraction.
 */
#include "ui/widgets/GradeProgressBar.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

GradeProgressBar::GradeProgressBar(QWidget *parent)
    : QWidget(parent), m_caption(new QLabel(tr("光谱质量："), this)), m_bar(new QLabel(this))
{
    m_bar->setMinimumSize(100, 20);
    m_bar->setStyleSheet("QLabel{background-color:rgb(211,211,211);}");
    // The bar's picture must not hold the label at its size, or the bar could
    // grow with its layout but never shrink again.
    m_bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    setMaximumHeight(35);
    updateBar();
}

void GradeProgressBar::setGrade(double grade)
{
    m_grade = grade;
    // A grade of 7.5 gives 0.75, and 12 is kept as 1.2: filledWidth does the clamping.
    m_fraction = grade / 10;
    updateBar();
}

QString GradeProgressBar::caption() const
{
    return m_caption->text();
}

int GradeProgressBar::filledWidth(int width, double fraction)
{
    // NaN passes through std::clamp unchanged, and converting it to int is undefined.
    if (std::isnan(fraction))
        return 0;
    // Rounds down: a width of 50 at 0.75 gives 37.
    return int(width * std::clamp(fraction, 0.0, 1.0));
}

void GradeProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateBar();
}

void GradeProgressBar::updateBar()
{
    const int w = m_bar->width();
    const int h = m_bar->height();
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB888);
    // Spans the whole bar whatever the grade, so a colour keeps its place and a higher grade only
    // uncovers more.
    QLinearGradient gradient(QPointF(0, 0), QPointF(w, h));
    gradient.setColorAt(0.0, Qt::red);
    gradient.setColorAt(0.2, QColor(255, 165, 0));
    gradient.setColorAt(0.4, Qt::yellow);
    gradient.setColorAt(0.6, QColor(0, 255, 0));
    gradient.setColorAt(0.8, Qt::cyan);
    gradient.setColorAt(1.0, QColor(0, 0, 128));
    {
        QPainter painter(&image);
        painter.setBrush(gradient);
        painter.setPen(QColor(0, 0, 0, 0));
        painter.drawRect(0, 0, w, h);
    }
    const QPixmap full = QPixmap::fromImage(image);
    QPixmap shown(image.size());
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, full);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn multiplies what is there by the source's alpha, here 0, which clears
        // everything right of the cut. At w = 200 and fraction 0.5 clearing starts at x = 100; the
        // excess width is clipped.
        painter.fillRect(QRect(filledWidth(w, m_fraction), 0, w, h), QColor(0, 0, 0, 0));
    }
    m_bar->setPixmap(shown);
}
