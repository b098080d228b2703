#pragma once

#include <QWidget>

class QLabel;

// The spectrum-quality bar: the caption "光谱质量：" and a bar filled to
// grade / 10 of its width (grade on a 0 to 10 scale). This form draws a plain
// bar; the look is completed with the rest of the shared widgets.
class GradeProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit GradeProgressBar(QWidget *parent = nullptr);

    // Stores the grade and repaints; no range check of its own.
    void setGrade(double grade);
    double grade() const { return m_grade; }
    QString caption() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_caption;
    double m_grade = 0.0;
};
