#pragma once

#include <QObject>

// For whoever profiles the start-up: marks (StartupMarks) what a widget's first frame stands
// for once it has been painted. The first paint event is the start of that frame; the mark goes
// once the loop has finished painting and flushing it. Owned by the widget it watches; it
// deletes itself after its mark.
class FirstPaintMark : public QObject
{
public:
    FirstPaintMark(QObject &widget, const char *what);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const char *what;
};
