// The real shared object and the real libusb layers on a machine without lasers.
#include "LaserLibraryPaths.h"
#include "lasers/common/LaserResultCodes.h"
#include "lasers/usbsupport/SystemLaserSleeper.h"
#include "lasers/usbsupport/SystemLibusb01Api.h"
#include "lasers/VeltraUSBLaser/SystemLibusb1Api.h"
#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"
#include "lasers/VeltraUSBLaser/VtLibusbLaser.h"
#include "lasers/VeltraUSBLaser/VtLibusbwin32Laser.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstring>
#include <dlfcn.h>

namespace {

// dlsym hands back an untyped address, so the caller names the full function type as F and the
// cast applies it. Nothing compares F with the real signature in the library: a wrong type still
// compiles and shows only when the call misbehaves. A name the library does not have comes back as
// a null pointer.
template <typename F>
F symbol(void *library, const char *name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}

} // namespace

TEST(SharedLibrary, CProgramFindsEveryExport)
{
    // The probe runs as a process of its own, so loading and unloading the library there leaves
    // the state of this test program alone. The library path is its one argument.
    QProcess probe;
    probe.start(veltraUsbLaserProbe(), {veltraUsbLaserLibrary()});
    // False means that the probe did not start or was still running after 60 seconds; without a
    // finished run, the output and exit code below say nothing.
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
    // The newline is part of the searched text and pins the number: a count of 340 would not
    // match.
    EXPECT_TRUE(out.contains("exports 34\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("open before enumerate 2\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("enumerate 0\n")) << out.toStdString();
    // One string over four lines checks their order as well, and that nothing is printed between
    // them.
    EXPECT_TRUE(out.contains("open 2\nmodule 2\nclose 2\ndlclose 0\n")) << out.toStdString();
}

TEST(SharedLibrary, ExportsOnlyThePublicInterface)
{
    // RTLD_NOW resolves the undefined functions while loading, so a missing dependency fails here
    // and not at some later call. RTLD_LOCAL keeps the library's symbols out of the lookups of
    // libraries loaded afterwards.
    void *library = dlopen(veltraUsbLaserLibrary(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym knows nothing of C++, so these are the mangled linker names. The parameter list is
    // part of a function's name ("Ev" stands for an empty one), so a changed signature needs a
    // changed string here.
    EXPECT_NE(dlsym(library, "_ZN14VeltraUSBLaser11getInstanceEv"), nullptr);
    EXPECT_NE(dlsym(library, "_ZN14VeltraUSBLaser8instanceE"), nullptr);
    EXPECT_NE(dlsym(library, "_ZN14VeltraUSBLaser8shutdownEv"), nullptr);
    // The back ends and the command set stay inside.
    EXPECT_EQ(dlsym(library, "_ZN13VtLibusbLaser16enumerateDevicesEv"), nullptr);
    // A null result means "hidden" only while this string matches the real signature, here a
    // double followed by a LaserRequestForm. After a signature change the old name would be absent
    // in any case and the check would prove nothing.
    EXPECT_EQ(dlsym(library, "_ZN10LaserCodec8setPowerEd16LaserRequestForm"), nullptr);
    EXPECT_EQ(dlclose(library), 0);
}

TEST(SharedLibrary, PlainFunctionsWithoutLasers)
{
    void *library = dlopen(veltraUsbLaserLibrary(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto enumerate = symbol<int (*)()>(library, "veltrausblaser_enumerate_devices");
    auto open = symbol<int (*)(int)>(library, "veltrausblaser_open_device");
    auto getModule = symbol<int (*)(int, char *)>(library, "veltrausblaser_get_module");
    auto getPower = symbol<int (*)(int, double *)>(library, "veltrausblaser_get_power");
    auto setEnable = symbol<int (*)(int, bool)>(library, "veltrausblaser_set_enable");
    auto close = symbol<int (*)(int, bool)>(library, "veltrausblaser_close_device");
    // The pointers are tested together before the first call, because calling a null one would end
    // the whole test program.
    ASSERT_TRUE(enumerate && open && getModule && getPower && setEnable && close);

    char module[100];
    // The filler makes a write visible: the failing getModule below has to leave the first byte as
    // it is.
    std::memset(module, '#', sizeof module);
    EXPECT_EQ(open(0), 2);
    EXPECT_EQ(enumerate(), 0);
    EXPECT_EQ(open(0), 2);
    EXPECT_EQ(open(-1), 2);
    EXPECT_EQ(getModule(0, module), 2);
    EXPECT_EQ(module[0], '#');
    // With no laser listed the answer is 2, even though the output pointer is null.
    EXPECT_EQ(getPower(0, nullptr), 2);
    EXPECT_EQ(setEnable(0, false), 2);
    EXPECT_EQ(close(0, true), 2);
    // The library's own shutdown runs when it is unloaded; loading it again starts afresh.
    EXPECT_EQ(dlclose(library), 0);
    library = dlopen(veltraUsbLaserLibrary(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The address from the first load is not valid after dlclose, so the function has to be looked
    // up again in the new handle.
    enumerate = symbol<int (*)()>(library, "veltrausblaser_enumerate_devices");
    EXPECT_EQ(enumerate(), 0);
    EXPECT_EQ(dlclose(library), 0);
}

TEST(SharedLibrary, RealLibusbLayersWithoutLasers)
{
    // The layers are created once, before the back ends that use them, and are destroyed after
    // them.
    SystemLibusb1Api usb1;
    SystemLibusb01Api usb01;
    SystemLaserSleeper sleeper;
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // two passes cover a zero and a non-zero vendor id.
    for (std::uint16_t vendor : {std::uint16_t(0x0000), std::uint16_t(0x1A2B)}) {
        VtLibusbLaser current(usb1, sleeper, vendor);
        EXPECT_EQ(current.enumerateDevices(), 0);
        EXPECT_EQ(current.openDevice(0), UsbLaserResult::NoLaser);
        EXPECT_EQ(current.closeDevice(0, true), UsbLaserResult::NoLaser);
        // The object stays usable after release(): a further enumeration answers 0.
        current.release();
        EXPECT_EQ(current.enumerateDevices(), 0);

        VtLibusbwin32Laser older(usb01, sleeper, vendor);
        EXPECT_EQ(older.enumerateDevices(), 0);
        EXPECT_EQ(older.openDevice(0), UsbLaserResult::NoLaser);
        // A valid output pointer leaves the missing laser as the only reason for the refusal.
        double power = 0;
        EXPECT_EQ(older.getPower(0, &power), UsbLaserResult::NoLaser);
    }
}
