#pragma once

#include <QMutex>

class CloudSearchView;
class LibraryBrowserView;
class SearchRequestSource;

// The views the network library client reaches: the library browser, the source of a cloud
// search's request and the view of its results (none of them owned). The window makes one
// before its libraries and hands it to each of them, whose clients are made with it; the views
// come later, so the window puts each in its place as it builds it, and a view that goes empties
// its place. The clients read the places from their own threads, so each is swapped under a lock.
class LibraryNetworkViews
{
public:
    void setSearchRequestSource(SearchRequestSource *source);
    void setCloudSearchView(CloudSearchView *view);
    void setLibraryBrowser(LibraryBrowserView *view);
    SearchRequestSource *searchRequestSource() const;
    CloudSearchView *cloudSearchView() const;
    LibraryBrowserView *libraryBrowser() const;

private:
    mutable QMutex lock;
    SearchRequestSource *requestSource = nullptr;
    CloudSearchView *searchView = nullptr;
    LibraryBrowserView *browserView = nullptr;
};
