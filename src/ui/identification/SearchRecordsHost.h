#pragma once

#include <QVector>

// What the search panel needs of the record page: the spectra to search with. The window
// implements it; tests give their own. The defaults answer "no record".
class SearchRecordsHost
{
public:
    virtual ~SearchRecordsHost() = default;

    // The selected record's display x and y; false when there is none.
    virtual bool sample(QVector<double> *x, QVector<double> *y) const
    {
        Q_UNUSED(x)
        Q_UNUSED(y)
        return false;
    }
    // The selected row of the record list; 0 when none.
    virtual int currentRecordIndex() const { return 0; }
    // The Raman-shift x and the dark-subtracted y of the record at the index; false when there is none.
    virtual bool rawSample(int index, QVector<double> *x, QVector<double> *y) const
    {
        Q_UNUSED(index)
        Q_UNUSED(x)
        Q_UNUSED(y)
        return false;
    }
};
