#pragma once

class QWidget;

// Gives a window opened by a command a "关闭" button of its own below its contents (the
// desktop's title bar is not the operator's only way out): a dialog is rejected, any other window
// closed. A second call adds nothing.
void addDialogCloseButton(QWidget *window);
