/*
 * Checks, from wavelength ranges and a laser line alone, which spectrometer a Raman measurement
 * uses and where its view opens. Wavelengths become shifts against the laser; a range suits when
 * it begins near the line and reaches far enough beyond it. The choice weighs the selected device
 * against the others listed, and the view test works on shift axes directly.
 */
#include "measurement/RamanDeviceChoice.h"

#include <gtest/gtest.h>

namespace {
RamanDeviceRange device(const char *key, double first, double last, double laser = 785.0)
{
    return RamanDeviceRange{QString::fromUtf8(key), first, last, laser};
}
} // namespace

// Shifts under 785 nm: 790 nm is +80.6 cm-1, 780 nm -81.7, 340 nm -16,673, 1000 nm +2,739.
TEST(RamanDeviceChoice, ARamanSpectrometerStartsAtItsLaserLineAndReachesTheStokesSide)
{
    EXPECT_NEAR(ramanShiftOf(790.0, 785.0), 80.6, 0.1);
    EXPECT_NEAR(ramanShiftOf(340.0, 785.0), -16672.9, 0.1);
    const struct
    {
        // The key doubles as the row's description in a failure message. 840 nm is only about +834
        // cm-1, too short, whereas 1000 nm is far enough.
        RamanDeviceRange d;
        bool suits;
    } rows[] = {
        {device("790-1000", 790, 1000), true},
        {device("780-1000, a little anti-Stokes", 780, 1000), true},
        {device("340-975, the line in the middle", 340, 975), false},
        {device("790-840, too short a Stokes range", 790, 840), false},
        {device("no excitation", 790, 1000, 0.0), false},
        {device("no range", 0, 0), false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(suitsRaman(r.d), r.suits) << r.d.key.toStdString();
}

TEST(RamanDeviceChoice, TheSelectedOneUnlessAnotherIsARamanSpectrometer)
{
    // broad reaches about +2,482 cm-1 but starts far below the laser; visible ends at about
    // -1,547, so it has no Stokes side.
    const RamanDeviceRange broad = device("broad", 340, 975), raman = device("raman", 790, 1000),
                           visible = device("visible", 340, 700), unknown = device("unknown", 340, 975, 0.0);
    const struct
    {
        const char *name;
        QVector<RamanDeviceRange> devices;
        int selected, index;
        // In these rows an impossible choice is always told; told without impossible means a
        // device other than the selected one was taken.
        bool impossible, told;
    } rows[] = {
        {"none listed", {}, 0, -1, false, false},
        {"the Raman one is selected", {broad, raman}, 1, 1, false, false},
        {"the Raman one is second", {broad, raman}, 0, 1, false, true},
        {"only a broad one: used, the view opens on its Stokes side", {broad}, 0, 0, false, false},
        {"no Stokes range at all", {visible}, 0, 0, true, true},
        {"no excitation", {unknown}, 0, 0, true, true},
        {"a Raman one rescues the visible one", {visible, raman}, 0, 1, false, true},
        {"a range not known is not judged", {device("unread", 0, 0)}, 0, 0, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const RamanDeviceChoice c = chooseRamanDevice(r.devices, r.selected);
        EXPECT_EQ(c.index, r.index);
        EXPECT_EQ(c.impossible, r.impossible);
        EXPECT_EQ(!c.notice.isEmpty(), r.told) << c.notice.toStdString();
        // Only a switch must name the device taken. The empty list, with index -1, is not told and
        // so never indexes devices.
        if (r.told && !r.impossible) {
            EXPECT_TRUE(c.notice.contains(r.devices[r.index].key)) << c.notice.toStdString();
        }
    }
}

TEST(RamanDeviceChoice, TheViewOpensOnTheStokesSideOfAnAxisOverTheLaserLine)
{
    // -1 is neither expected bound, so both must have been written.
    double lower = -1, upper = -1;
    EXPECT_TRUE(stokesView({-16700, -100, 0, 900, 2480}, &lower, &upper));
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 2480.0);
    // All on one side: the view is left to the plot.
    EXPECT_FALSE(stokesView({80, 900, 2700}, &lower, &upper));
    EXPECT_FALSE(stokesView({-900, -80}, &lower, &upper));
    EXPECT_FALSE(stokesView({}, &lower, &upper));
}
