#pragma once

#include "records/PeakRecord.h"

#include <QVector>

class DataSourcePanel;
class VisualizePanel;

// What the point table page needs of the window that holds it: the spectrum plot of the current
// display, the peaks the peak table stores and the record page. The main window's record links
// (WindowRecordLinks) implement it; tests may implement it around bare panels.
class PointTableHost
{
public:
    virtual ~PointTableHost();

    // The plot panel of the current display (null while there is none).
    virtual VisualizePanel *currentPlotPanel() const = 0;
    // The peaks the peak table holds, in its order.
    virtual QVector<PeakRecord> peaks() = 0;
    // The record page, once it exists.
    virtual DataSourcePanel *recordPanel() = 0;
};
