#pragma once

#include "measurement/AcquisitionThreadHost.h"

#include <QPointer>

class CollectEfficiencyPanel;
class WindowStatusLine;

// The window as the acquisition thread's texts and read times reach it: the status bar's
// temperature label and the efficiency page. A page not built yet shows nothing.
class WindowAcquisitionSink : public AcquisitionWindowSink
{
public:
    // Out of line: holding the page in a QPointer needs its full type.
    WindowAcquisitionSink(WindowStatusLine &status, CollectEfficiencyPanel *efficiency);

    void setTemperatureText(const QString &text) override;
    void addReadTimes(const QVector<double> &ms) override;

private:
    WindowStatusLine &status;
    QPointer<CollectEfficiencyPanel> efficiency;
};
