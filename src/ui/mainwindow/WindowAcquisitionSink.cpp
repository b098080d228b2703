/*
 * Forwards temperature texts to the status line and read times to the efficiency page.
 */
#include "ui/mainwindow/WindowAcquisitionSink.h"

#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/WindowStatusLine.h"

#include <QLabel>

WindowAcquisitionSink::WindowAcquisitionSink(WindowStatusLine &status,
                                             CollectEfficiencyPanel *efficiency)
    : status(status), efficiency(efficiency)
{
}

void WindowAcquisitionSink::setTemperatureText(const QString &text)
{
    status.showTemperature(text);
}

void WindowAcquisitionSink::addReadTimes(const QVector<double> &ms)
{
    // The QPointer reads null once the page is destroyed, so later times are dropped.
    if (efficiency)
        efficiency->addIndexs(ms);
}
