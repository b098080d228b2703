#pragma once

#include <QtGlobal>

// What the stage panel needs of the window's view of the spectra. The defaults show nothing.
class MicroscopeViewHost
{
public:
    virtual ~MicroscopeViewHost();

    // The window's three plot display actions.
    virtual void setDisplayActionsEnabled(bool on) { Q_UNUSED(on); }
    // The plot ranges after a complete scan.
    virtual void showScanResult() {}
};
