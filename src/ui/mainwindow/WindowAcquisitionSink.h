#pragma once

#include "measurement/PanelAcquisitionHost.h"

class MainWindow;

// The window as the acquisition thread's texts and read times reach it: the status bar's
// temperature label and the efficiency page. A page not built yet shows nothing.
class WindowAcquisitionSink : public AcquisitionWindowSink
{
public:
    explicit WindowAcquisitionSink(MainWindow *window) : window(window) {}

    void setTemperatureText(const QString &text) override;
    void addReadTimes(const QVector<double> &ms) override;

private:
    MainWindow *window;
};
