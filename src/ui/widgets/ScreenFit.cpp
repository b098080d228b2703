/*
 * Caps a window's size at its screen's work area less an allowance for the frame, and never
 * enlarges it.
 */
#include "ui/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// What a desktop draws around a window: its title bar and borders.
constexpr int FrameAllowance = 48;
}

void fitWindowToScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The sides need less than the title bar: 12 pixels of width against 48 of height.
    const int width = std::min(window->width(), area.width() - FrameAllowance / 4);
    const int height = std::min(window->height(), area.height() - FrameAllowance);
    if (width != window->width() || height != window->height())
        window->resize(std::max(width, 1), std::max(height, 1));
}
