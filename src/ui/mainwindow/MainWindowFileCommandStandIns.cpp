// The "文件" menu's commands until the spectrum-file commands of the window are built: the
// reference-file switch is stored and handed on; the file commands tell the operator that they
// are not available. This file goes as a whole when those commands arrive.
#include "MainWindow.h"

#include "ConfigManager.h"
#include "DevicePanel.h"

void MainWindow::onWhiteboardSaveLocalTriggered(bool on)
{
    ConfigManager::getInstance()->setWhiteboardSaveLocal(on);
    devicePanel->setWhiteboardSaveLocal(on);
}

void MainWindow::openRawFile() { tellCommandNotAvailable(openRawFileAct); }
void MainWindow::copyDataClipboard() { tellCommandNotAvailable(copyDataClipboardAct); }
void MainWindow::saveImage() { tellCommandNotAvailable(saveImageAct); }
void MainWindow::savePDF() { tellCommandNotAvailable(savePDFAct); }
