#pragma once

class QWidget;

// Shrinks a window to the work area of its screen, with room for the desktop's title bar, so its
// buttons are on the screen; the window's own scroll area then takes what its contents lack.
void fitWindowToScreen(QWidget *window);
