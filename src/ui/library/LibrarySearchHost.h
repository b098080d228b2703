#pragma once

#include <QList>
#include <QVariantMap>

// What the library browser needs of the search panel. The window implements it; tests give
// their own. The defaults tell no one.
class LibrarySearchHost
{
public:
    virtual ~LibrarySearchHost() = default;

    // The search panel's library record list.
    virtual void setSearchLibraryRecords(const QList<QVariantMap> &records) { Q_UNUSED(records) }
    // The search panel ready for the cloud: "自动检测" ticked, the first algorithm chosen.
    virtual void prepareSearchPanelForCloud() {}
};
