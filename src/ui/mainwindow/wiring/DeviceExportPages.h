#pragma once

#include "measurement/FollowUpFileText.h"

#include <QList>

// The window's pages a finished frame is told about or read from: the efficiency plot that
// gathers the read times and the time-sequence dialogs whose series go into the file.
class DeviceExportPages
{
public:
    virtual ~DeviceExportPages() = default;
    // One read time (ms) on the efficiency plot; nothing without the plot.
    virtual void addReadTime(double ms) = 0;
    // The series of the sequence dialog of that collect state (empty: none).
    virtual QList<FollowUpFileText::TimedSeries> sequenceSeries(int collectState) const = 0;
};
