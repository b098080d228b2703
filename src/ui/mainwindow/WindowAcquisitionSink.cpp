#include "ui/mainwindow/WindowAcquisitionSink.h"

#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/WindowStatusLine.h"

#include <QLabel>

void WindowAcquisitionSink::setTemperatureText(const QString &text)
{
    status.showTemperature(text);
}

void WindowAcquisitionSink::addReadTimes(const QVector<double> &ms)
{
    if (efficiency)
        efficiency->addIndexs(ms);
}
