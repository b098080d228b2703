#pragma once

#include <QList>
#include <QVariantMap>

// The library browser as the network library shows its working list in it; called on the GUI
// thread only.
class LibraryBrowserView
{
public:
    virtual ~LibraryBrowserView() = default;
    // Shows the spectra of the working list, in its order.
    virtual void showSpectra(const QList<QVariantMap> &spectra) = 0;
};
