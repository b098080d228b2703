/*
 * Draws a caption with a bar beside it; setGrade stores the value and paintEvent turns it into a
 * filled share of the track.
 */
#include "GradeProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

GradeProgressBar::GradeProgressBar(QWidget *parent) : QWidget(parent), m_caption(new QLabel(tr("光谱质量："), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addStretch(1);
    setMinimumHeight(24);
}

void GradeProgressBar::setGrade(double grade)
{
    m_grade = grade;
    update();
}

QString GradeProgressBar::caption() const
{
    return m_caption->text();
}

void GradeProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int left = m_caption->geometry().right() + 6;
    const QRect track(left, height() / 4, std::max(0, width() - left - 6), height() / 2);
    painter.setPen(Qt::gray);
    painter.drawRect(track);
    // Out-of-range grades are drawn clipped; the value itself is kept as given.
    const double share = std::clamp(m_grade / 10.0, 0.0, 1.0);
    // Moved in by one pixel at the left and top, so the fill leaves the gray outline visible.
    QRect filled = track.adjusted(1, 1, 0, 0);
    // NaN passes through clamp and differs from itself, so it draws an empty bar. Grade 7.5 on 199
    // inner pixels fills 149.
    filled.setWidth(int(filled.width() * (share == share ? share : 0.0)));
    painter.fillRect(filled, QColor(0, 160, 80));
}
