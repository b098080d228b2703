// The window's side of the record page's commands: the guarded quick save and export, the
// curve colour, the absorbance display and the ambient background.

#include "ui/mainwindow/MainWindow.h"

#include "ui/colour/colorWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/Prompter.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/VisualizePanel.h"

#include <QAction>
#include <QRadioButton>

bool MainWindow::hasSelectedSpectrum(bool verbose)
{
    const int index = ui.dataSourcePanel ? ui.dataSourcePanel->getCurrentIndex() : -1;
    if (index == -1) {
        if (verbose)
            Prompter::instance()->information(this, tr("失败"), tr("未选中任何光谱数据"));
        return false;
    }
    const QList<QVector<double>> xs = ui.dataSource->getXAxisList(-1);
    if (index < xs.size() && xs[index].isEmpty()) {
        if (verbose)
            Prompter::instance()->information(this, tr("失败"), tr("当前选中的光谱没有数据"));
        return false;
    }
    return true;
}

void MainWindow::fastSaveSpec()
{
    if (hasSelectedSpectrum(true))
        ui.dataSourcePanel->quickSaveLastAcquisition();
}

void MainWindow::saveCurrentSpec()
{
    const QString name = QString(action(WindowAction::saveCurrentSpecAct)->text()).remove('&');
    showCommandReport(commandReport.begin(name));
    // Not written (nothing chosen, cancelled, refused or failed) is reported as such.
    const bool written = hasSelectedSpectrum(true) && ui.dataSourcePanel->exportSpectra();
    showCommandReport(commandReport.end(written));
}
