/*
 * Holds the single host, created on first use, that install overwrites and current reads.
 */
#include "SearchPanelHost.h"

namespace {
SearchPanelHost &theHost()
{
    static SearchPanelHost host;
    return host;
}
} // namespace

void SearchPanelHost::install(const SearchPanelHost &host)
{
    theHost() = host;
}

const SearchPanelHost &SearchPanelHost::current()
{
    return theHost();
}
