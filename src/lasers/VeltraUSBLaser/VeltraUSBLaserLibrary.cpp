#include "lasers/VeltraUSBLaser/VeltraUSBLaserLibrary.h"

#include "lasers/usbsupport/LaserVendorId.h"
#include "lasers/usbsupport/SystemLaserSleeper.h"
#include "lasers/usbsupport/SystemLibusb01Api.h"
#include "lasers/VeltraUSBLaser/SystemLibusb1Api.h"
#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"
#include "lasers/VeltraUSBLaser/VtLibusbLaser.h"
#include "lasers/VeltraUSBLaser/VtLibusbwin32Laser.h"

#include <algorithm>

namespace {
// The real USB layers and clock live as long as the process, like the state.
SystemLibusb1Api &systemLibusb1() { static auto *api = new SystemLibusb1Api; return *api; }
SystemLibusb01Api &systemLibusb01() { static auto *api = new SystemLibusb01Api; return *api; }
SystemLaserSleeper &systemSleeper() { static auto *sleeper = new SystemLaserSleeper; return *sleeper; }

// The back ends are made when the library is loaded, before any export is called.
const bool g_createdAtLoad = (VeltraUSBLaserLibrary::get(), true);
}

// When the process lets go of the library, its lasers are switched off and released.
__attribute__((destructor)) static void releaseAtUnload()
{
    VeltraUSBLaser::shutdown();
}

VeltraUSBLaserLibrary &VeltraUSBLaserLibrary::get()
{
    // Never destroyed: the unload hook still needs it after static destructors ran.
    static auto *library = new VeltraUSBLaserLibrary;
    return *library;
}

VeltraUSBLaserLibrary::VeltraUSBLaserLibrary()
{
    const std::uint16_t vendorId = laserVendorId();
    m_first = std::make_unique<VtLibusbLaser>(systemLibusb1(), systemSleeper(), vendorId);
    m_second = std::make_unique<VtLibusbwin32Laser>(systemLibusb01(), systemSleeper(), vendorId);
}

int VeltraUSBLaserLibrary::enumerateDevices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_first || !m_second)
        return 0;
    m_firstCount = std::max(0, m_first->enumerateDevices());
    m_secondCount = std::max(0, m_second->enumerateDevices());
    return m_firstCount + m_secondCount;
}

void VeltraUSBLaserLibrary::setReplyPause(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_first)
        m_first->setReplyPause(std::max(0, milliseconds));
}

VeltraUSBLaser *VeltraUSBLaserLibrary::makeInstance()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!VeltraUSBLaser::instance)
        VeltraUSBLaser::instance = new VeltraUSBLaser;
    return VeltraUSBLaser::instance;
}

void VeltraUSBLaserLibrary::dropBackends()
{
    if (m_first)
        m_first->release();
    if (m_second)
        m_second->release();
    m_first.reset();
    m_second.reset();
    m_firstCount = 0;
    m_secondCount = 0;
}

void VeltraUSBLaserLibrary::shutdown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A laser left emitting at the end of a session is switched off before the
    // handles are closed.
    if (m_first)
        m_first->switchOffEmitting();
    if (m_second)
        m_second->switchOffEmitting();
    dropBackends();
    delete VeltraUSBLaser::instance;
    VeltraUSBLaser::instance = nullptr;
}

void VeltraUSBLaserLibrary::installBackends(std::unique_ptr<LaserBackend> first, std::unique_ptr<LaserBackend> second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    dropBackends();
    m_first = std::move(first);
    m_second = std::move(second);
    delete VeltraUSBLaser::instance;
    VeltraUSBLaser::instance = nullptr;
}
