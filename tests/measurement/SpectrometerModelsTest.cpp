// The device models the session's spectrometers hand to widgets, on the shipped simulated scene
// (resources/sim/default.json): each model reaches the device of the key it was made for, answers
// what that device answered, and a key with no device behind it is refused.
#include "accessories/SpectrometerPins.h"
#include "accessories/tec/MultiChannelTecModule.h"
#include "accessories/tec/OnboardTecControl.h"
#include "app/WorkbenchCodes.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/SpectrometerModels.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class SpectrometerModelsTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error)) << qPrintable(error);
        QStringList keys;
        ASSERT_EQ(spectrometers.connections().open(0, keys), 0);
        ASSERT_EQ(keys.size(), 1);
        first = keys.value(0);
        keys.clear();
        ASSERT_EQ(spectrometers.connections().open(1, keys), 0);
        ASSERT_EQ(keys.size(), 1);
        second = keys.value(0);
        // The scene's two spectrometers, each named after its model.
        ASSERT_TRUE(first.startsWith("SIM2048-")) << qPrintable(first);
        ASSERT_TRUE(second.startsWith("SIM1024R-")) << qPrintable(second);
        sdk->clearCallLog();
    }

    // The calls of a method the simulated SDK received: "device index: arguments".
    QStringList calls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << QString::number(call.index) + ": " + call.args;
        return out;
    }

    SessionSpectrometers spectrometers;
    // The keys of the scene's spectrometers on USB 0 and 1.
    QString first;
    QString second;
    const QString nobody = "SIM2048-NOBODY";
};

} // namespace

// Every pin operation, on either spectrometer of the scene and on a key no device answers to.
TEST_F(SpectrometerModelsTest, PinsReachTheSpectrometerOfTheirKey)
{
    sdk->presetSetting(1, 0, "ADC/3", 2.5f);
    struct Case
    {
        const char *what;
        QString key;
        std::function<bool(const SpectrometerPins &)> call;
        bool answer;
        QString method;
        QStringList sent;
    };
    const QList<Case> cases = {
        {"the scene's absorber output driven high", first, [](const SpectrometerPins &p) { return p.setGpio(2, true); },
         true, "setGPIOX", {"0: pin=2 level=1"}},
        {"a DAC output on the second spectrometer", second, [](const SpectrometerPins &p) { return p.setDac(1, 3.3f); },
         true, "setDACParam", {"1: channel=1 value=3.3"}},
        {"an ADC input of the second spectrometer", second,
         [](const SpectrometerPins &p) {
             float volts = 0.0f;
             return p.readAdc(3, &volts) && volts == 2.5f;
         },
         true, "getADCParam", {"1: channel=3"}},
        {"a GPIO of a key with no device", nobody, [](const SpectrometerPins &p) { return p.setGpio(2, true); }, false,
         "setGPIOX", {}},
        {"a DAC of a key with no device", nobody, [](const SpectrometerPins &p) { return p.setDac(1, 1.0f); }, false,
         "setDACParam", {}},
        {"an ADC of a key with no device", nobody,
         [](const SpectrometerPins &p) {
             float volts = 0.0f;
             return p.readAdc(1, &volts);
         },
         false, "getADCParam", {}},
        {"a GPIO read of a key with no device", nobody,
         [](const SpectrometerPins &p) {
             int level = 0;
             return p.readGpio(1, &level);
         },
         false, "getGPIOX", {}},
    };
    for (const Case &c : cases) {
        sdk->clearCallLog();
        EXPECT_EQ(c.call(spectrometers.models().pins(c.key)), c.answer) << c.what;
        EXPECT_EQ(calls(c.method), c.sent) << c.what;
    }
}

// An output the panel drives reads back at the level the device holds.
TEST_F(SpectrometerModelsTest, AGpioOutputReadsBackAtItsLevel)
{
    const SpectrometerPins pins = spectrometers.models().pins(first);
    for (bool high : {true, false, true}) {
        ASSERT_TRUE(pins.setGpio(2, high));
        int level = -1;
        ASSERT_TRUE(pins.readGpio(2, &level));
        EXPECT_EQ(level, high ? 1 : 0);
    }
    // The second spectrometer's pin was not touched.
    int other = -1;
    ASSERT_TRUE(spectrometers.models().pins(second).readGpio(2, &other));
    EXPECT_EQ(other, 0);
}

// The TEC module and the onboard coolers read through the models of the scene's spectrometer.
TEST_F(SpectrometerModelsTest, TecModelsReadTheSpectrometerOfTheirKey)
{
    sdk->presetSetting(0, 0, "MultiChannelTECModule/4", 1);
    sdk->presetSetting(0, 0, "MultiChannelTECTemperature/4", QVariantList{20.0, 21.0, 22.0, 23.0, 24.0});
    sdk->presetSetting(0, 0, "TECModuleCount_COB", 2);
    sdk->presetSetting(0, 0, "TECVersion_COB", QByteArray("COB-2"));

    EXPECT_TRUE(spectrometers.models().multiChannelTec(first, 4).isPresent());
    EXPECT_FALSE(spectrometers.models().multiChannelTec(first, 5).isPresent());
    EXPECT_FALSE(spectrometers.models().multiChannelTec(second, 4).isPresent());
    EXPECT_FALSE(spectrometers.models().multiChannelTec(nobody, 4).isPresent());
    const MultiChannelTecTemperatures reading = spectrometers.models().multiChannelTec(first, 4).readTemperatures();
    EXPECT_EQ(reading.result, 0);
    EXPECT_EQ(reading.values, (QVector<float>{20, 21, 22, 23, 24}));

    const OnboardTecCheck check = spectrometers.models().onboardTec(first, TEC_TYPE_ONBOARD).checkModules();
    EXPECT_EQ(check.count, 2);
    EXPECT_EQ(check.version, "COB-2");
    // A key with no device behind it reaches none (the registry's unknown key).
    EXPECT_EQ(spectrometers.models().onboardTec(nobody, TEC_TYPE_ONBOARD).checkModules().count, -2);
}

// A model made after the registry was started afresh reaches the new registry, whose devices are
// not open: nothing reaches the device the old one had open.
TEST_F(SpectrometerModelsTest, AModelIsMadeOverTheRegistryAsItStands)
{
    SpectrometerManager::resetInstance();
    EXPECT_FALSE(spectrometers.models().pins(first).setGpio(2, true));
    EXPECT_TRUE(calls("setGPIOX").isEmpty());
}

// The serial spectrometer is opened through the session's spectrometers; a port that is not
// there is refused.
TEST_F(SpectrometerModelsTest, TheSerialSpectrometerRefusesAPortThatIsNotThere)
{
    EXPECT_FALSE(spectrometers.connections().openSerial("/nonexistent/tty-of-nobody", 115200));
    spectrometers.connections().closeSerial();
}
