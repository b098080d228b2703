#include "ui/mainwindow/WindowAcquisitionSink.h"

#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QLabel>

void WindowAcquisitionSink::setTemperatureText(const QString &text)
{
    window->statusLine().showTemperature(text);
}

void WindowAcquisitionSink::addReadTimes(const QVector<double> &ms)
{
    if (window->collectEfficiencyPanel)
        window->collectEfficiencyPanel->addIndexs(ms);
}
