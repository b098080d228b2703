#pragma once

#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <unistd.h>

// The window of a run over the whole screen, then, once the start-up scan has listed a
// spectrometer, then() once; a run whose scan lists none within a minute ends with status 1.
inline void whenSpectrometerListed(MainWindow *window, DevicePanel *panel, const std::function<void()> &then)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    auto *timer = new QTimer(window);
    timer->setInterval(100);
    auto *waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, window, [=] {
        if (panel->listedDeviceKeys().isEmpty()) {
            if (waited->elapsed() > 60000) {
                std::fprintf(stdout, "failed: no spectrometer listed\n");
                std::fflush(stdout);
                _exit(1);
            }
            return;
        }
        timer->stop();
        then();
    });
    timer->start();
}

// The window's action of this object name (null: none).
inline QAction *windowAction(MainWindow *window, const QString &name)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->objectName() == name)
            return a;
    return nullptr;
}
