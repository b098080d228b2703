// The pin operations of PinControl on a simulated spectrometer: what each sends,
// what it reads back, and a refused call answered as such.
#include "devices/spectrometer/SpectrometerManager.h"
#include "accessories/PinControl.h"

#include "SimulatedSdkFixture.h"

#include <gtest/gtest.h>

namespace {

// Opens one simulated USB device of 64 pixels for each test and keeps its key; the tests then
// compare the SDK calls logged after the opening.
class PinControlTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        ZelSimDeviceScript script;
        script.pixelCount = 64;
        key = openUsb(0, script);
        // Drops what was logged up to the end of the opening, so the lists compared later hold
        // only the test's own calls.
        sdk->clearCallLog();
    }

    // Returns the logged calls of one method in log order, each as name, space and arguments, such
    // as "setGPIOX pin=4 level=1". Without such a call the list is empty.
    QStringList sdkCalls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.method + " " + call.args;
        return out;
    }

    QString key;
};

} // namespace

TEST_F(PinControlTest, ReadsTheInputsTheDeviceHolds)
{
    // The number after the slash is the channel or pin: "ADC/2" feeds the read of channel 2,
    // "GPIO/3" that of pin 3.
    sdk->presetSetting(0, 0, "ADC/2", 1.25f);
    sdk->presetSetting(0, 0, "GPIO/3", 1);
    float volts = 0.0f;
    ASSERT_TRUE(PinControl::readAdc(*SpectrometerManager::getInstance(), key, 2, &volts));
    EXPECT_FLOAT_EQ(volts, 1.25f);
    int level = -1;
    ASSERT_TRUE(PinControl::readGpio(*SpectrometerManager::getInstance(), key, 3, &level));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(sdkCalls("getADCParam"), QStringList({"getADCParam channel=2"}));
    EXPECT_EQ(sdkCalls("getGPIOX"), QStringList({"getGPIOX pin=3"}));
}

TEST_F(PinControlTest, DrivesTheOutputsWithTheValuesGiven)
{
    EXPECT_TRUE(PinControl::setDac(*SpectrometerManager::getInstance(), key, 1, 3.3f));
    EXPECT_TRUE(PinControl::setDac(*SpectrometerManager::getInstance(), key, 2, 0.0f));
    EXPECT_TRUE(PinControl::setGpio(*SpectrometerManager::getInstance(), key, 4, true));
    EXPECT_TRUE(PinControl::setGpio(*SpectrometerManager::getInstance(), key, 4, false));
    EXPECT_EQ(sdkCalls("setDACParam"),
              QStringList({"setDACParam channel=1 value=3.3", "setDACParam channel=2 value=0"}));
    // The bool goes out as level 1 or 0, and the order counts because both calls name pin 4.
    EXPECT_EQ(sdkCalls("setGPIOX"), QStringList({"setGPIOX pin=4 level=1", "setGPIOX pin=4 level=0"}));
}

TEST_F(PinControlTest, ACallTheDeviceRefusesAnswersFalse)
{
    // Each failure is armed by SDK method name just before the call that must meet it; both error
    // codes used here reach the caller as plain false.
    sdk->failNext(0, "setDACParam", ZelSDKWrapper::ErrTimeout);
    EXPECT_FALSE(PinControl::setDac(*SpectrometerManager::getInstance(), key, 1, 1.0f));
    sdk->failNext(0, "getADCParam", ZelSDKWrapper::ErrBadArgument);
    float volts = 0.0f;
    EXPECT_FALSE(PinControl::readAdc(*SpectrometerManager::getInstance(), key, 1, &volts));
    sdk->failNext(0, "getGPIOX", ZelSDKWrapper::ErrTimeout);
    int level = 0;
    EXPECT_FALSE(PinControl::readGpio(*SpectrometerManager::getInstance(), key, 1, &level));
    sdk->failNext(0, "setGPIOX", ZelSDKWrapper::ErrTimeout);
    EXPECT_FALSE(PinControl::setGpio(*SpectrometerManager::getInstance(), key, 1, true));
    // A key no device answers to.
    EXPECT_FALSE(PinControl::setDac(*SpectrometerManager::getInstance(), "SIM2048-NOBODY", 1, 1.0f));
    EXPECT_FALSE(PinControl::readAdc(*SpectrometerManager::getInstance(), "SIM2048-NOBODY", 1, &volts));
}
