#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// Runs a device read on the global pool and hands its result to the window on
// the GUI thread. The result goes through the application object, not the
// window: the window may be closed and deleted while the read runs, and posting
// to it from a pool thread would race with that deletion. It is applied only
// while the window still exists.
template <typename Window, typename Work, typename Apply>
void runAndDeliver(Window *window, Work work, Apply apply)
{
    QPointer<Window> guard(window);
    QtConcurrent::run(QThreadPool::globalInstance(), [guard, work = std::move(work), apply = std::move(apply)] {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, apply, result] {
                if (guard)
                    apply(guard.data(), result);
            },
            Qt::QueuedConnection);
    });
}
