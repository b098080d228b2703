#pragma once

#include <QVector>

// One member of the newest scan group as the record store holds it: found false when the
// member has no record.
struct SlopeScanMember
{
    bool found = false;
    QVector<double> x;  // the current x kind
    QVector<double> y;  // the current display kind
};

// What the slope measurement needs of the record store. The window implements it; tests give
// their own.
class SlopeRecordsHost
{
public:
    virtual ~SlopeRecordsHost() = default;

    virtual QVector<double> newestRawIntensities() const = 0;
    virtual QVector<double> newestProcessedValues() const = 0;
    // The newest record group when it has a scan child (three children or more): makes it the
    // current item, draws its checked members and answers its members in order; false otherwise.
    virtual bool newestScanGroup(QVector<SlopeScanMember> *members) = 0;
    virtual void uncheckRecordsExceptFirst() = 0;
};
