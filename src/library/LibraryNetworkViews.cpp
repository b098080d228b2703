/*
 * Stores and hands back three plain pointers, each under the one shared mutex. The lock covers the
 * copying of the pointer alone and is released as a getter returns, so it says nothing about how
 * long the object lives.
 */
#include "library/LibraryNetworkViews.h"

#include <QMutexLocker>

void LibraryNetworkViews::setSearchRequestSource(SearchRequestSource *source)
{
    QMutexLocker locker(&lock);
    requestSource = source;
}

void LibraryNetworkViews::setCloudSearchView(CloudSearchView *view)
{
    QMutexLocker locker(&lock);
    searchView = view;
}

void LibraryNetworkViews::setLibraryBrowser(LibraryBrowserView *view)
{
    QMutexLocker locker(&lock);
    browserView = view;
}

SearchRequestSource *LibraryNetworkViews::searchRequestSource() const
{
    QMutexLocker locker(&lock);
    return requestSource;
}

CloudSearchView *LibraryNetworkViews::cloudSearchView() const
{
    QMutexLocker locker(&lock);
    return searchView;
}

LibraryBrowserView *LibraryNetworkViews::libraryBrowser() const
{
    QMutexLocker locker(&lock);
    return browserView;
}
