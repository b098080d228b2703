#pragma once

#include <QWidget>

class QLabel;

// The spectrum-quality bar: the caption "光谱质量：" above a grey strip that a
// diagonal red-to-navy gradient fills to grade / 10 of its width. It starts
// full, until the first grade is set.
class GradeProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit GradeProgressBar(QWidget *parent = nullptr);

    // Stores grade / 10 as the fraction (not clamped) and redraws the bar.
    void setGrade(double grade);
    double grade() const { return m_grade; }
    double fraction() const { return m_fraction; }
    QString caption() const;
    QLabel *barLabel() const { return m_bar; }

    // The x where the transparent part of a bar of the given width starts. The
    // fraction is clamped to 0 ... 1 for drawing only, so a negative grade
    // leaves the bar empty instead of filling its right part.
    static int filledWidth(int width, double fraction);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateBar();

    QLabel *m_caption;
    QLabel *m_bar;
    double m_fraction = 1.0;
    double m_grade = 10.0;
};
