// The library's one index space, its singleton and plain functions, with
// recording back ends and with the real back ends over a simulated bus.
#include "lasers/common/LaserResultCodes.h"
#include "lasers/usbsupport/LaserVendorId.h"
#include "SimulatedUsbBus.h"
#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"
#include "lasers/VeltraUSBLaser/VeltraUSBLaserLibrary.h"
#include "lasers/VeltraUSBLaser/VtLibusbLaser.h"
#include "lasers/VeltraUSBLaser/VtLibusbwin32Laser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// A back end that records "operation(index)" and answers a fixed count.
class RecordingBackend final : public LaserBackend
{
public:
    // The log is held by reference, so two recorders can write into one list and the order of
    // calls across both back ends can be checked. The list has to outlive the recorders.
    RecordingBackend(std::string name, int count, std::vector<std::string> &log)
        : m_name(std::move(name)), m_count(count), m_log(log)
    {
    }

    // The value -1 means that setReplyPause has not been called, which keeps that case apart from
    // a pause of 0.
    int pause = -1;

    // The comma operator logs the call, throws away the answer of note() and returns the fixed
    // count. Enumeration has no index, so 0 is logged in its place.
    int enumerateDevices() override { return note("enumerate", 0), m_count; }
    int openDevice(int i) override { return note("open", i); }
    // The switch-off flag is not logged, so tests with this recorder see that a close arrived but
    // not which kind it was.
    int closeDevice(int i, bool) override { return note("close", i); }
    int setEnable(int i, bool) override { return note("setEnable", i); }
    int getStatus(int i, std::uint8_t *) override { return note("getStatus", i); }
    int setVoltage(int i, double) override { return note("setVoltage", i); }
    int getVoltage(int i, double *) override { return note("getVoltage", i); }
    int setPower(int i, double) override { return note("setPower", i); }
    // Output pointers are neither read nor written in this class, so a test may pass null and the
    // log still shows where the call went.
    int getPower(int i, double *) override { return note("getPower", i); }
    int setVoltageCoef(int i, double, double, double, double, double, double, double, double) override
    {
        return note("setVoltageCoef", i);
    }
    int getVoltageCoef(int i, double *, double *, double *, double *, double *, double *, double *, double *) override
    {
        return note("getVoltageCoef", i);
    }
    int setPowerCoef(int i, double, double, double, double, double, double, double, double) override
    {
        return note("setPowerCoef", i);
    }
    int getPowerCoef(int i, double *, double *, double *, double *, double *, double *, double *, double *) override
    {
        return note("getPowerCoef", i);
    }
    int getTECMode(int i, std::uint8_t *) override { return note("getTECMode", i); }
    int setTECMode(int i, std::uint8_t) override { return note("setTECMode", i); }
    int getTECTemperature(int i, double *) override { return note("getTECTemperature", i); }
    int getTECTargetTemperature(int i, double *) override { return note("getTECTargetTemperature", i); }
    int setTECTargetTemperature(int i, double) override { return note("setTECTargetTemperature", i); }
    int getBottomTemperature(int i, double *) override { return note("getBottomTemperature", i); }
    int getSwitchPosition(int i, std::uint8_t *) override { return note("getSwitchPosition", i); }
    int getSwitchPositionInside(int i, std::uint8_t *) override { return note("getSwitchPositionInside", i); }
    int setFactoryInfo(int i, const FACTORY_INFORMATION *) override { return note("setFactoryInfo", i); }
    int getFactoryInfo(int i, FACTORY_INFORMATION *) override { return note("getFactoryInfo", i); }
    int getModule(int i, char *) override { return note("getModule", i); }
    int getSerialNumber(int i, char *) override { return note("getSerialNumber", i); }
    int getWavelength(int i, double *) override { return note("getWavelength", i); }
    int getPowerRange(int i, std::int32_t *, std::int32_t *) override { return note("getPowerRange", i); }
    int getLeaserVersion(int i, char *, std::uint8_t) override { return note("getLeaserVersion", i); }
    int getLaserUsedTime(int i, std::uint32_t *, std::uint32_t *, std::uint32_t *) override
    {
        return note("getLaserUsedTime", i);
    }
    int cleanLaserUsedTime(int i) override { return note("cleanLaserUsedTime", i); }
    int readAllLDVoltage(int i, double *) override { return note("readAllLDVoltage", i); }
    int writeAllLDVoltage(int i, const double *) override { return note("writeAllLDVoltage", i); }
    int readAllCoefVoltage(int i, double *) override { return note("readAllCoefVoltage", i); }
    int writeAllCoefVoltage(int i, const double *) override { return note("writeAllCoefVoltage", i); }
    // The pause is stored and not logged, so setting it adds no entry to the call list.
    void setReplyPause(int ms) override { pause = ms; }
    // This call has no result and no index; the log shows it with 0.
    void switchOffEmitting() override { note("switchOffEmitting", 0); }
    void release() override { note("release", 0); }

private:
    // Logs first and checks the index afterwards, so a refused call still leaves its trace: a
    // recorder named "second" with three lasers that is asked to open 3 logs "second.open(3)" and
    // answers 2. An index in range answers 40 plus that index, so the result alone tells which
    // local index arrived.
    int note(const char *what, int index)
    {
        m_log.push_back(m_name + "." + what + "(" + std::to_string(index) + ")");
        // Out of its own range a back end answers 2, as the real ones do.
        return (index < 0 || index >= m_count) ? UsbLaserResult::NoLaser : 40 + index;
    }
    std::string m_name;
    int m_count;
    std::vector<std::string> &m_log;
};

// Puts two recorders into the process-wide library and keeps plain pointers to them for
// inspection. The library owns the recorders after install(), so the pointers are for looking only
// and are cleared at the end of a test.
class FacadeTest : public ::testing::Test
{
protected:
    std::vector<std::string> calls;
    RecordingBackend *first = nullptr;
    RecordingBackend *second = nullptr;

    void install(int firstCount, int secondCount)
    {
        auto a = std::make_unique<RecordingBackend>("first", firstCount, calls);
        auto b = std::make_unique<RecordingBackend>("second", secondCount, calls);
        // The addresses have to be taken before the moves below, which leave a and b empty.
        first = a.get();
        second = b.get();
        VeltraUSBLaserLibrary::get().installBackends(std::move(a), std::move(b));
        // Drops entries of the installation itself and of an earlier install in the same test, so
        // that the checks start from an empty list.
        calls.clear();
    }
    void TearDown() override
    {
        // The library outlives the single test, while the call list belongs to this fixture.
        // Without the shutdown, recorders that refer to a destroyed list could still be reached by
        // the next test.
        VeltraUSBLaser::shutdown();
        first = second = nullptr;
    }
};

constexpr std::uint16_t kFacadeVendor = 0x1A2B;

// The real back ends over one simulated bus.
class SimulatedLibraryTest : public ::testing::Test
{
protected:
    // The bus is passed twice to a back end, once as the USB layer and once as the sleeper, so
    // transfers and waits go to one object.
    SimulatedUsbBus bus;
    void SetUp() override
    {
        // The order sets the global indices: the lasers of VtLibusbLaser come first and those of
        // VtLibusbwin32Laser follow.
        VeltraUSBLaserLibrary::get().installBackends(std::make_unique<VtLibusbLaser>(bus, bus, kFacadeVendor),
                                                     std::make_unique<VtLibusbwin32Laser>(bus, bus, kFacadeVendor));
    }
    // Runs while the bus member still exists, since shutting down sends requests to it and closes
    // handles on it.
    void TearDown() override { VeltraUSBLaser::shutdown(); }
};

} // namespace

TEST_F(FacadeTest, GlobalIndicesGoToTheOwningBackEnd)
{
    install(2, 3);
    VeltraUSBLaser *lasers = VeltraUSBLaser::getInstance();
    EXPECT_EQ(lasers->enumerateDevices(), 5);
    calls.clear();
    // The first back end owns global 0 and 1; from 2 on the second one is asked with the index
    // less 2. Global 4 becomes its local 2 and answers 42. Global 5 becomes local 3, which is past
    // its three lasers, so the back end itself answers 2.
    const int expected[] = {40, 41, 40, 41, 42, 2};
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(lasers->openDevice(i), expected[i]) << i;
    EXPECT_EQ(calls, (std::vector<std::string>{"first.open(0)", "first.open(1)", "second.open(0)", "second.open(1)",
                                               "second.open(2)", "second.open(3)"}));
    calls.clear();
    EXPECT_EQ(lasers->getPower(-1, nullptr), 2); // negative: the first back end answers
    EXPECT_EQ(calls, std::vector<std::string>{"first.getPower(-1)"});
}

TEST_F(FacadeTest, OneEmptyBackEnd)
{
    // With nothing in the first back end, global index 0 already belongs to the second and stays 0
    // there.
    install(0, 1);
    VeltraUSBLaser *lasers = VeltraUSBLaser::getInstance();
    EXPECT_EQ(lasers->enumerateDevices(), 1);
    calls.clear();
    EXPECT_EQ(lasers->setEnable(0, true), 40);
    EXPECT_EQ(calls, std::vector<std::string>{"second.setEnable(0)"});

    install(1, 0);
    lasers = VeltraUSBLaser::getInstance();
    EXPECT_EQ(lasers->enumerateDevices(), 1);
    calls.clear();
    // Index 1 is one past the only laser. It still goes to the second back end, as 1 - 1 = 0, and
    // that back end has no laser, hence the 2.
    EXPECT_EQ(lasers->setEnable(1, true), 2);
    EXPECT_EQ(calls, std::vector<std::string>{"second.setEnable(0)"});
}

TEST_F(FacadeTest, NothingReachesABackEndBeforeEnumeration)
{
    // The recorders would accept index 0 at once, but the library learns their counts only through
    // an enumeration.
    install(2, 3);
    VeltraUSBLaser *lasers = VeltraUSBLaser::getInstance();
    double v = 0;
    char text[16];
    EXPECT_EQ(lasers->openDevice(0), 2);
    EXPECT_EQ(lasers->getPower(0, &v), 2);
    EXPECT_EQ(lasers->getModule(0, text), 2);
    EXPECT_EQ(veltrausblaser_set_power(0, 1.0), 2);
    // A recorder logs even the calls it refuses, so an empty list proves that the library itself
    // gave the four answers of 2.
    EXPECT_TRUE(calls.empty());
    install(0, 0);
    EXPECT_EQ(veltrausblaser_enumerate_devices(), 0);
    EXPECT_EQ(veltrausblaser_open_device(0), 2);
    // The open is missing from the list: when the enumeration found no laser in either back end,
    // the library answers without asking one. This differs from an index past the end of a list
    // that has entries, which is passed on.
    EXPECT_EQ(calls, (std::vector<std::string>{"first.enumerate(0)", "second.enumerate(0)"}));
}

TEST_F(FacadeTest, PlainFunctionsMakeTheSameSingletonAndRouteEveryOperation)
{
    install(1, 1);
    // A plain function first: it makes the object, and getInstance returns it.
    EXPECT_EQ(veltrausblaser_enumerate_devices(), 2);
    VeltraUSBLaser *made = VeltraUSBLaser::getInstance();
    EXPECT_EQ(VeltraUSBLaser::getInstance(), made);
    calls.clear();

    // The variables only provide valid addresses; the recorders do not touch them, so the
    // coefficients need no start values.
    double d = 0, c[8];
    std::uint8_t u8 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    char text[16];
    FACTORY_INFORMATION info{};
    double table[25] = {};
    const int i = 1; // the second back end's laser 0
    // The calls from here on have to stay in the order of the expected list below, because the log
    // is compared entry by entry. Except for the last call their results are ignored; the log
    // shows the routing.
    veltrausblaser_open_device(i);
    veltrausblaser_close_device(i, true);
    veltrausblaser_set_enable(i, true);
    veltrausblaser_get_status(i, &u8);
    veltrausblaser_set_voltage(i, 1);
    veltrausblaser_get_voltage(i, &d);
    veltrausblaser_set_power(i, 1);
    veltrausblaser_get_power(i, &d);
    veltrausblaser_set_voltage_coef(i, 1, 2, 3, 4, 5, 6, 7, 8);
    veltrausblaser_get_voltage_coef(i, c, c + 1, c + 2, c + 3, c + 4, c + 5, c + 6, c + 7);
    veltrausblaser_set_power_coef(i, 1, 2, 3, 4, 5, 6, 7, 8);
    veltrausblaser_get_power_coef(i, c, c + 1, c + 2, c + 3, c + 4, c + 5, c + 6, c + 7);
    veltrausblaser_get_TEC_mode(i, &u8);
    veltrausblaser_set_TEC_mode(i, 1);
    veltrausblaser_get_TEC_temperature(i, &d);
    veltrausblaser_get_TEC_target_temperature(i, &d);
    veltrausblaser_set_TEC_target_temperature(i, 1);
    veltrausblaser_get_bottom_temperature(i, &d);
    veltrausblaser_get_switch_position(i, &u8);
    veltrausblaser_get_switch_position_inside(i, &u8);
    veltrausblaser_set_factory_info(i, &info);
    veltrausblaser_get_factory_info(i, &info);
    veltrausblaser_get_module(i, text);
    veltrausblaser_get_serial_number(i, text);
    veltrausblaser_get_wavelength(i, &d);
    veltrausblaser_get_power_range(i, &i32, &i32);
    veltrausblaser_get_leaser_version(i, text, 8);
    veltrausblaser_get_used_time(i, &u32, &u32, &u32);
    veltrausblaser_clean_used_time(i);
    veltrausblaser_read_all_LD_voltage(i, table);
    veltrausblaser_write_all_LD_voltage(i, table);
    veltrausblaser_read_all_coef_voltage(i, table);
    // The answer 40 belongs to local index 0, which shows that global 1 was translated and that
    // the result came back unchanged.
    EXPECT_EQ(veltrausblaser_write_all_coef_voltage(i, table), 40);
    // These are 33 operations; together with the enumeration they make the 34 exports that the
    // probe program counts. A new plain function needs a call above and its name at the same place
    // here.
    const std::vector<std::string> expected = {
        "open", "close", "setEnable", "getStatus", "setVoltage", "getVoltage", "setPower", "getPower",
        "setVoltageCoef", "getVoltageCoef", "setPowerCoef", "getPowerCoef", "getTECMode", "setTECMode",
        "getTECTemperature", "getTECTargetTemperature", "setTECTargetTemperature", "getBottomTemperature",
        "getSwitchPosition", "getSwitchPositionInside", "setFactoryInfo", "getFactoryInfo", "getModule",
        "getSerialNumber", "getWavelength", "getPowerRange", "getLeaserVersion", "getLaserUsedTime",
        "cleanLaserUsedTime", "readAllLDVoltage", "writeAllLDVoltage", "readAllCoefVoltage", "writeAllCoefVoltage"};
    // Stops the test on a different count, since the loop below would otherwise read past the end
    // of the call list.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(calls[k], "second." + expected[k] + "(0)");
}

TEST_F(FacadeTest, TimeoutReachesTheFirstBackEndOnly)
{
    install(1, 1);
    // A negative time-out arrives as 0 and is not passed on as it is.
    VeltraUSBLaser::getInstance()->setTimeout(-5);
    EXPECT_EQ(first->pause, 0);
    VeltraUSBLaser::getInstance()->setTimeout(50);
    EXPECT_EQ(first->pause, 50);
    // Still the start value, so the second recorder was not called at all.
    EXPECT_EQ(second->pause, -1);
}

TEST_F(FacadeTest, ShutdownIsIdempotentAndLaterCallsAnswerTwo)
{
    install(1, 1);
    EXPECT_EQ(veltrausblaser_enumerate_devices(), 2);
    calls.clear();
    VeltraUSBLaser::shutdown();
    // Both back ends switch off their lasers before either is released. The order matters because
    // switching off still needs USB transfers, and releasing ends the context they run in.
    EXPECT_EQ(calls, (std::vector<std::string>{"first.switchOffEmitting(0)", "second.switchOffEmitting(0)",
                                               "first.release(0)", "second.release(0)"}));
    calls.clear();
    VeltraUSBLaser::shutdown();
    // The second shutdown finds nothing to do and must not reach the recorders again.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(veltrausblaser_enumerate_devices(), 0);
    EXPECT_EQ(veltrausblaser_open_device(0), 2);
    // The singleton can still be fetched after a shutdown, and a call through it is refused with
    // the ordinary code.
    EXPECT_EQ(VeltraUSBLaser::getInstance()->setPower(0, 0.0), 2);
    // There is no result to compare; the call only has to return normally with no back end behind
    // it.
    VeltraUSBLaser::getInstance()->setTimeout(10);
}

TEST_F(FacadeTest, TwoThreadsAtOnce)
{
    // Of the four lasers, index 0 is local 0 of the first back end and index 3 is local 1 of the
    // second. The threads therefore use different back ends but share the library and one call
    // list. The recorder has no lock around that list, so the test relies on the library letting
    // one call through at a time.
    install(2, 2);
    ASSERT_EQ(veltrausblaser_enumerate_devices(), 4);
    auto work = [](int index) {
        for (int k = 0; k < 200; ++k) {
            veltrausblaser_open_device(index);
            veltrausblaser_set_power(index, k);
            VeltraUSBLaser::getInstance()->closeDevice(index, true);
            // True for k = 0, 50, 100 and 150, so each thread renews the laser lists four times
            // while the other one is working.
            if (k % 50 == 0)
                veltrausblaser_enumerate_devices();
        }
    };
    std::thread a(work, 0), b(work, 3);
    a.join();
    b.join();
    // Two threads with 200 rounds of open, set power and close make 1200 entries. The enumerations
    // add some more, so this is a lower bound.
    EXPECT_GE(calls.size(), 1200u);
}

TEST(LaserVendorId, ParsedFromHexTextWithFallback)
{
    struct Case
    {
        const char *text;
        std::uint16_t expected;
    };
    // The prefix is optional and upper or lower case does not matter. "10000" is one more than 16
    // bits can hold, and "12 " has a character left over, so both give the fallback. "0" is a
    // valid number and gives 0, not the fallback.
    const Case cases[] = {{nullptr, 0x0042}, {"", 0x0042},     {"1a2b", 0x1A2B}, {"0x1A2B", 0x1A2B},
                          {"0X00ff", 0x00FF}, {"10000", 0x0042}, {"xyz", 0x0042}, {"12 ", 0x0042},
                          {"-1", 0x0042},     {"0", 0x0000}};
    // The failure message replaces a null text, because streaming a null character pointer is not
    // allowed.
    for (const Case &c : cases)
        EXPECT_EQ(parseLaserVendorId(c.text, 0x0042), c.expected) << (c.text ? c.text : "(null)");
}

TEST_F(SimulatedLibraryTest, ScanAndSwitchingCallsOfTheWorkbench)
{
    SimLaser &l = bus.addCurrentLaser(kFacadeVendor);
    l.answer(0xB2, std::vector<std::uint8_t>{'R', 'L', '7', '8', '5'});
    // The reply has 18 characters, but the serial number keeps 16: the final D and E must not show
    // up in the joined text below.
    l.answer(0xB4, std::vector<std::uint8_t>{'S', 'N', '0', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A',
                                             'B', 'C', 'D', 'E'});
    // A single byte 0x01 is the reply that counts as accepted for these commands.
    for (std::uint8_t c : {0xA1, 0xA2, 0xA4})
        l.answer(c, std::vector<std::uint8_t>{0x01});
    // This laser belongs to the second back end and gets global index 1, after the one current
    // laser.
    bus.addDevice(kFacadeVendor, 0x1050).answer(0xA2, std::vector<std::uint8_t>{0x01});

    // The laser scan: module and serial into zeroed 100-byte buffers, joined by "-".
    ASSERT_EQ(veltrausblaser_enumerate_devices(), 2);
    ASSERT_EQ(veltrausblaser_open_device(0), 0);
    // Zeroing the buffers matters: the texts are copied without a terminator, so the strings built
    // below end only because the bytes behind them are already 0.
    char module[100] = {}, serial[100] = {};
    EXPECT_EQ(veltrausblaser_get_module(0, module), 0);
    EXPECT_EQ(veltrausblaser_get_serial_number(0, serial), 0);
    EXPECT_EQ(veltrausblaser_close_device(0, true), 0);
    EXPECT_EQ(std::string(module) + "-" + std::string(serial), "RL785-SN00123456789ABC");
    for (int k = 16; k < 100; ++k)
        EXPECT_EQ(serial[k], 0) << "nothing copied past the 16-byte text";
    // Bad indices and closed lasers answer 2 through the plain functions too.
    EXPECT_EQ(veltrausblaser_get_module(2, module), 2);
    EXPECT_EQ(veltrausblaser_get_module(-3, module), 2);
    // Index 0 was closed above and index 1 was never opened. Both are listed, so it is the missing
    // open that gives the 2, while the two calls before fail on the index itself.
    EXPECT_EQ(veltrausblaser_get_module(0, module), 2);
    EXPECT_EQ(veltrausblaser_get_module(1, module), 2);

    // Enumerating while a laser is open closes it; the next call on it answers 2.
    ASSERT_EQ(veltrausblaser_open_device(0), 0);
    ASSERT_EQ(veltrausblaser_enumerate_devices(), 2);
    EXPECT_EQ(veltrausblaser_set_enable(0, false), 2);
    EXPECT_EQ(bus.openHandles(), 0);

    // The version text is bounded by the size the caller gives.
    l.answer(0xD1, std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6'});
    ASSERT_EQ(veltrausblaser_open_device(0), 0);
    // The buffer is larger than the size of 4 passed below, so the last four characters show both
    // that the copy stops in time and that no terminator is added.
    char version[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(veltrausblaser_get_leaser_version(0, version, 4), 0);
    EXPECT_EQ(std::string(version, 8), "1234####");
    l.silent(0xD1);
    // A laser that does not reply gives 3, which differs from the 2 for a laser that is not open.
    EXPECT_EQ(veltrausblaser_get_leaser_version(0, version, 4), 3);
}

TEST_F(SimulatedLibraryTest, SessionEndSwitchesOffTheLasersLeftEmitting)
{
    SimLaser &current = bus.addCurrentLaser(kFacadeVendor);
    for (std::uint8_t c : {0xA1, 0xA2, 0xA4})
        current.answer(c, std::vector<std::uint8_t>{0x01});
    SimLaser &older = bus.addDevice(kFacadeVendor, 0x1082);
    for (std::uint8_t c : {0xA1, 0xA2, 0xA4})
        older.answer(c, std::vector<std::uint8_t>{0x01});
    SimLaser &quiet = bus.addCurrentLaser(kFacadeVendor); // switched on and off again: left alone
    for (std::uint8_t c : {0xA1, 0xA2, 0xA4})
        quiet.answer(c, std::vector<std::uint8_t>{0x01});

    // Switching on as the workbench does: the laser keeps emitting after the close.
    ASSERT_EQ(veltrausblaser_enumerate_devices(), 3);
    // The indices do not follow the order on the bus: the two current lasers are 0 and 1, and the
    // older one is 2 although it was added before the quiet one.
    for (int i : {0, 1, 2}) {
        ASSERT_EQ(veltrausblaser_open_device(i), 0) << i;
        ASSERT_EQ(veltrausblaser_set_enable(i, true), 0) << i;
        ASSERT_EQ(veltrausblaser_set_power(i, 100.0), 0) << i;
    }
    // Closing without switching off leaves the laser emitting, and the library has to remember
    // that for the shutdown.
    EXPECT_EQ(veltrausblaser_close_device(0, false), 0);
    EXPECT_EQ(veltrausblaser_close_device(1, true), 0); // switched off at its close
    // The older laser stays open and emitting; a re-enumeration keeps the marks.
    ASSERT_EQ(veltrausblaser_enumerate_devices(), 3);
    // The enumeration closed the handle, so the older laser is opened again; the shutdown should
    // meet one laser that is closed and one that is open.
    ASSERT_EQ(veltrausblaser_open_device(2), 0);

    // Only the entries that the shutdown adds are compared; everything before this position is cut
    // off.
    const std::size_t mark = bus.log.size();
    VeltraUSBLaser::shutdown();
    const std::vector<std::string> tail(bus.log.begin() + static_cast<long>(mark), bus.log.end());
    // The open laser needs no handshake and gets just the emission-off request, while the closed
    // one goes through a full opening first. The quiet laser must not appear at all. A changed
    // order of requests fails the test even if the same requests are sent.
    const std::vector<std::string> expected = {
        // The current laser is opened briefly (string check, handshake), set to 0.0 and switched off.
        "open 1:2", "ctrl 80 06 0302 0003 256 1000", "config 1", "claim 0", "out DE", "in 64",
        "out A4 08 00 00 00 00 00 00 00 00 00", "in 64", "out A2", "in 64", "close 1:2",
        // The older laser was still open: emission off, then its handle is closed.
        "out A2", "in 64", "close 1:3",
        // The release closes what is left and ends the context.
        "exit"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(bus.openHandles(), 0);
    EXPECT_EQ(bus.contexts(), 0);
    // A reference left over here would mean that a back end had kept a device after its release.
    for (const auto &d : bus.devices())
        EXPECT_EQ(d->references, 0);
}
