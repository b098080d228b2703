/*
 * Catches the watched widget's first paint event and sets the mark from a zero timer.
 */
#include "app/FirstPaintMark.h"

#include "app/StartupMarks.h"

#include <QEvent>
#include <QTimer>

FirstPaintMark::FirstPaintMark(QObject &widget, const char *what) : QObject(&widget), what(what)
{
    widget.installEventFilter(this);
}

bool FirstPaintMark::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // Removed at once, so a second paint before the timer fires cannot queue another mark.
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            StartupMarks::mark(what);
            deleteLater();
        });
    }
    return false;
}
