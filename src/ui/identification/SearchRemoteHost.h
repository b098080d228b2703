#pragma once

#include <QtGlobal>

// What the search panel needs of the remote-control endpoint: its role, its link and the
// forwarded search. The window implements it; tests give their own. The defaults answer "no
// remote link".
class SearchRemoteHost
{
public:
    virtual ~SearchRemoteHost() = default;

    virtual bool remoteIsClient() const { return false; }
    virtual bool remoteIsServer() const { return false; }
    virtual bool remoteIsConnected() const { return false; }
    // False when nothing was sent.
    virtual bool detectionSpectrum(unsigned algorithm, unsigned threshold, unsigned maxResults, unsigned tolerance,
                                   unsigned mixtureCount)
    {
        Q_UNUSED(algorithm)
        Q_UNUSED(threshold)
        Q_UNUSED(maxResults)
        Q_UNUSED(tolerance)
        Q_UNUSED(mixtureCount)
        return false;
    }
};
