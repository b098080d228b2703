#pragma once

#include "lasers/VeltraUSBLaser/LaserBackend.h"

#include <memory>
#include <mutex>

class VeltraUSBLaser;

// The library's process-wide state: both back ends, their counts at the last
// enumeration, and the one lock that serialises every exported call (the
// workbench calls from its acquisition thread and its device panel at once).
class VeltraUSBLaserLibrary
{
public:
    // Made by the library's static initialisers, so before any export is called.
    static VeltraUSBLaserLibrary &get();

    // The global index goes to the back end that owns it: below the first count
    // to the first, otherwise to the second with the first count taken off.
    template <typename Call>
    int route(int index, Call &&call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if ((m_firstCount == 0 && m_secondCount == 0) || !m_first || !m_second)
            return 2;
        if (index < m_firstCount)
            return call(*m_first, index);
        return call(*m_second, index - m_firstCount);
    }

    int enumerateDevices();
    void setReplyPause(int milliseconds);
    VeltraUSBLaser *makeInstance();
    void shutdown();

    // Puts other back ends in place (the old ones are released without
    // switch-off) and forgets the counts and the singleton object; used by tests.
    void installBackends(std::unique_ptr<LaserBackend> first, std::unique_ptr<LaserBackend> second);

private:
    VeltraUSBLaserLibrary();
    void dropBackends();

    std::mutex m_mutex;
    std::unique_ptr<LaserBackend> m_first;
    std::unique_ptr<LaserBackend> m_second;
    int m_firstCount = 0;
    int m_secondCount = 0;
};
