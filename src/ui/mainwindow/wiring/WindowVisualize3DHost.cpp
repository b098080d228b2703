/*
 * Gives the 3-D windows the live spectrum, the folders and the x unit, looked up afresh at each
 * call so that changed settings take effect at the next one.
 */
#include "ui/mainwindow/wiring/WindowVisualize3DHost.h"

#include "app/ConfigManager.h"
#include "app/FileDialogFolders.h"
#include "records/DataSource.h"

bool WindowVisualize3DHost::latestSpectrum(QVector<double> &x, QVector<double> &y) const
{
    if (!records)
        return false;
    // Record 0 is the live acquisition; -1 asks for the display kind shown now.
    const QList<QVector<double>> xs = records->getXAxisList(-1);
    const QList<QVector<double>> &ys = records->getYDataList(-1);
    // On failure x and y keep their old contents, so callers must test the result.
    if (xs.isEmpty() || ys.isEmpty())
        return false;
    x = xs.first();
    y = ys.first();
    return true;
}

QString WindowVisualize3DHost::fastSavePath() const
{
    return ConfigManager::getInstance()->getFastSavePath();
}

QString WindowVisualize3DHost::lastExportPath() const
{
    return FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport);
}

int WindowVisualize3DHost::shownXUnit() const
{
    return ConfigManager::getInstance()->getXAxisType();
}
