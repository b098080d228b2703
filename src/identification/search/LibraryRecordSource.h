#pragma once

#include <QList>
#include <QVariantMap>

// Where the searches and the training get the spectral library from: the records of
// the running mode's library, read on the GUI thread. The window implements it;
// tests give their own. The default has no library.
class LibraryRecordSource
{
public:
    virtual ~LibraryRecordSource() = default;
    // Every record of the library; empty when there is none.
    virtual QList<QVariantMap> libraryRecords() const { return {}; }
};
