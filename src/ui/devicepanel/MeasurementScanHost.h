#pragma once

#include <QString>
#include <QUuid>

class QTreeWidgetItem;

// The position of the microscope scan that is collecting a point.
struct ScanPointInfo
{
    int indexX = 0;        // column index, 0 first
    int indexY = 0;        // row index, 1 first
    QString scanName;
    QUuid groupId;
    QTreeWidgetItem *groupItem = nullptr; // the scan's group item in the record tree
    QString folder;        // where each point's file goes
};

// The microscope scan as the device panel's measurement processing follows it. Every member has
// a default that stands for "no scan": no point, no follow-up.
class MeasurementScanHost
{
public:
    virtual ~MeasurementScanHost();

    // The microscope scan point being collected, and the scan moving on.
    virtual ScanPointInfo scanPoint() const { return ScanPointInfo(); }
    virtual bool remoteClient() const { return false; }
    virtual void hyperPointCollected() {}

    // The hook used while none is installed.
    static MeasurementScanHost *none();
};
