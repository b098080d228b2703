// Scripted delays of the simulated SDK: a call that answers late (for time-outs
// and late results) and a call held until the test lets it go.
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QVariantList>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Scripts delays into the simulated SDK and checks when a call answers and with what value. The
// fixture attaches and opens one device on the shared wrapper. A test then scripts a method with
// delayNext, makes the call on a second thread, and waits with waitingCalls until that call is
// inside the device. After that it changes state, releases the call or resets the simulation, so
// what follows does not race with the call's entry.
constexpr int kDelayIndex = 6;

class ZelDelaySimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
        ZelSimDeviceScript s;
        s.pixelCount = 16;
        sdk->attachUsbDevice(kDelayIndex, s);
        int err = 0;
        sdk->openSpectrometer(kDelayIndex, &err);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override { sdk->resetSimulation(); }

    // Polls (bounded) until n calls of the method wait inside the device.
    bool waitingCalls(const QString &method, int n)
    {
        // At least 60 s of 1 ms steps, then false. The count has to equal n exactly, so a surplus
        // waiting call does not pass either.
        for (int i = 0; i < 60000; ++i) {
            if (sdk->delayedCalls(kDelayIndex, method) == n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ZelSDKWrapper *sdk = nullptr;
};

TEST_F(ZelDelaySimulationTest, AHeldCallAnswersWhatTheDeviceHoldsWhenReleased)
{
    sdk->presetSetting(kDelayIndex, 0, "TECModuleCount_COB", 2);
    sdk->delayNext(kDelayIndex, "getTECModuleCount_COB", -1);
    // The async policy forces a real thread. A deferred call would run inside get(), so
    // waitingCalls would never see it and wait_for would report deferred.
    auto answer = std::async(std::launch::async, [this] {
        int err = -1;
        const int count = sdk->getTECModuleCount_COB(kDelayIndex, &err);
        return std::make_pair(count, err);
    });
    ASSERT_TRUE(waitingCalls("getTECModuleCount_COB", 1));
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Other methods and other devices are not held meanwhile.
    int err = -1;
    sdk->readTECTemperature(kDelayIndex, &err);
    EXPECT_EQ(err, 0);

    // Changed from 2 to 3 while the call is held: the answer 3 shows that the value is read on
    // release, not on entry.
    sdk->presetSetting(kDelayIndex, 0, "TECModuleCount_COB", 3);
    sdk->releaseDelayed(kDelayIndex, "getTECModuleCount_COB");
    EXPECT_EQ(answer.get(), std::make_pair(3, 0));
    EXPECT_EQ(sdk->delayedCalls(kDelayIndex, "getTECModuleCount_COB"), 0);

    // Only the scripted number of calls is delayed.
    err = -1;
    EXPECT_EQ(sdk->getTECModuleCount_COB(kDelayIndex, &err), 3);
    EXPECT_EQ(err, 0);
}

TEST_F(ZelDelaySimulationTest, ATimedDelayAnswersAfterItsTime)
{
    sdk->presetSetting(kDelayIndex, 0, "MultiChannelTECModule/2", 1);
    // The 30 ms apply to two calls; the third is made as well, but its duration is not checked.
    sdk->delayNext(kDelayIndex, "hasMultiChannelTECModule", 30, 2);
    for (int call = 0; call < 3; ++call) {
        int err = -1;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(sdk->hasMultiChannelTECModule(kDelayIndex, &err, 2), 1);
        const auto waited = std::chrono::steady_clock::now() - start;
        if (call < 2) {
            EXPECT_GE(waited, std::chrono::milliseconds(30)) << call;
        }
        EXPECT_EQ(err, 0);
    }
}

TEST_F(ZelDelaySimulationTest, AResetLetsEveryHeldCallGo)
{
    sdk->delayNext(kDelayIndex, "getMultiChannelTECFanCount", -1);
    auto answer = std::async(std::launch::async, [this] {
        int err = -1;
        sdk->getMultiChannelTECFanCount(kDelayIndex, &err, 1);
        return err;
    });
    ASSERT_TRUE(waitingCalls("getMultiChannelTECFanCount", 1));
    // No releaseDelayed here: the reset itself has to free the call, or get() below would block.
    sdk->resetSimulation();
    // The device was detached meanwhile; the call still ends, on the device it entered.
    EXPECT_EQ(answer.get(), 0);
}

TEST_F(ZelDelaySimulationTest, ModuleChannelCallsAnswerZeroOnSuccess)
{
    int err = -1;
    float values[5] = {};
    char flags[5] = {};
    EXPECT_EQ(sdk->getMultiChannelTECParam(kDelayIndex, &err, 1, values, flags, 5), 0);
    EXPECT_EQ(sdk->setMultiChannelTECParam(kDelayIndex, &err, 1, values, flags, 5), 0);
    EXPECT_EQ(sdk->getMultiChannelTECTemperature(kDelayIndex, &err, 1, values, 5), 0);
    sdk->failNext(kDelayIndex, "getMultiChannelTECTemperature", 9);
    EXPECT_EQ(sdk->getMultiChannelTECTemperature(kDelayIndex, &err, 1, values, 5), -1);
    EXPECT_EQ(err, 9);
}

} // namespace
