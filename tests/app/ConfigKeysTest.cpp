// Every key of the store: its default on a fresh store, and a written value read
// back after a restart. Defaults are written here from the settings tables, not
// taken from the store.
#include "ConfigStoreFixture.h"

#include <functional>

namespace {

struct KeyCase
{
    const char *name;
    QVariant expectedDefault;
    QVariant written;
    std::function<QVariant(ConfigManager *)> get;
    std::function<void(ConfigManager *, const QVariant &)> set;
};

#define PLAIN(Name, Def, Value, conv)                                                  \
    KeyCase{#Name, QVariant(Def), QVariant(Value),                                     \
            [](ConfigManager *s) { return QVariant(s->get##Name()); },                 \
            [](ConfigManager *s, const QVariant &v) { s->set##Name(v.conv()); }}

#define DEVICE(Name, Def, Value, conv)                                                 \
    KeyCase{#Name, QVariant(Def), QVariant(Value),                                     \
            [](ConfigManager *s) { return QVariant(s->get##Name("DEV-1")); },          \
            [](ConfigManager *s, const QVariant &v) { s->set##Name(v.conv(), "DEV-1"); }}

std::vector<KeyCase> allKeys()
{
    return {
        PLAIN(532LaserPowerAdjust, true, false, toBool),
        PLAIN(BaselineMode, 0, 1, toInt),
        PLAIN(CameraSettings, "0,6,6235,1104,0,0,0,0,1", "1,2,3,4,5,6,7,8,9", toString),
        PLAIN(Collect, 0, 3, toInt),
        PLAIN(ConcentrationParam, "sample,263,10,10", "water,532,5,7", toString),
        PLAIN(DefaultServer, "", "127.0.0.1:8080", toString),
        PLAIN(FwhmShift, 0.0, 12.5, toDouble),
        PLAIN(FwhmWavelength, 0.0, 1.25, toDouble),
        PLAIN(FastSavePath, "", "/tmp/fast save", toString),
        PLAIN(IdentifyAlgorithm, 0, 2, toInt),
        PLAIN(IntegralTimeUnitSelfAdaption, true, false, toBool),
        PLAIN(Laser, 0, 3, toInt),
        PLAIN(MinPeak, 0, 150, toInt),
        PLAIN(NormalExit, 1, 0, toInt),
        PLAIN(RITMode, 0, 1, toInt),
        PLAIN(RunningMode, 1, 41, toInt),
        PLAIN(Snr, 0, 7, toInt),
        PLAIN(SpecParallelMode, 3, 0, toInt),
        PLAIN(SqliteEndPoint, 0, 1234, toInt),
        PLAIN(StrayLightCorrection, true, false, toBool),
        PLAIN(UsingYAxisNonlinear, 0, 1, toInt),
        PLAIN(WhiteboardSaveLocal, false, true, toBool),
        PLAIN(XOffsetEnable, 0, 1, toInt),
        PLAIN(BatchCollect, false, true, toBool),
        PLAIN(MotorAxisType, 0, 2, toInt),
        PLAIN(MultiSpectrum, 0, 4, toInt),
        // Plot
        PLAIN(XAxisAutoRange, true, false, toBool),
        PLAIN(XAxisMin, 0.0, 100.5, toDouble),
        PLAIN(XAxisMax, 3200.0, 2000.0, toDouble),
        PLAIN(YAxisAutoRange, true, false, toBool),
        PLAIN(YAxisMin, -10000.0, -5.0, toDouble),
        PLAIN(YAxisMax, 70000.0, 65535.0, toDouble),
        PLAIN(XAxisType, 0, 2, toInt),
        PLAIN(XAxisReversed, 0, 1, toInt),
        PLAIN(ShowLegend, 1, 0, toBool),
        PLAIN(ShowFillPeak, 0, 1, toInt),
        PLAIN(ShowPeakLine, 1, 0, toInt),
        PLAIN(ShowPeakX, 1, 0, toInt),
        PLAIN(ShowPeakY, 1, 0, toInt),
        // algorithms
        PLAIN(AutoPress, false, true, toBool),
        PLAIN(Derivative, false, true, toBool),
        PLAIN(DisplayNormalization, false, true, toBool),
        PLAIN(MultipleScattering, 2, 5, toInt),
        // OFS
        PLAIN(BaseLineAlignment, true, false, toBool),
        // Radio
        PLAIN(DeuteriumPath, "", "/lamps/d2.txt", toString),
        PLAIN(TungstenPath, "", "/lamps/w.txt", toString),
        PLAIN(RadiaUnit, "W/cm2/nm", "uW/cm2/nm", toString),
        // Motor
        PLAIN(MotorBaudrate, 9600, 115200, toInt),
        PLAIN(MotorXPos, 0.0, 12.25, toDouble),
        PLAIN(MotorYPos, 0.0, -3.5, toDouble),
        PLAIN(MotorZPos, 8000.0, 7000.0, toDouble),
        PLAIN(MaxZPosition, 0.0, 6500.0, toDouble),
        PLAIN(DirectLinkSubnet, "", "192.168.10", toString),
        // device.ini
        DEVICE(UsIntegration, quint64(50000), quint64(6000000000ull), toULongLong),
        DEVICE(AvgCount, 1, 8, toInt),
        DEVICE(AvgCountHard, 1, 4, toInt),
        DEVICE(Boxcar, 0, 3, toInt),
        DEVICE(CcdIntegration, 0, 9, toInt),
        DEVICE(ContinueCollectDistanceMS, 0, 250, toInt),
        DEVICE(IntensityCalibration, false, true, toBool),
        DEVICE(LaserWavelength, 785.0, 532.1, toDouble),
        DEVICE(LaserPower, 50, 300, toInt),
        DEVICE(LaserPowerGear, 0, 5, toInt),
        DEVICE(LaserDelayOpen, 50, 800, toInt),
        DEVICE(LaserTime, quint64(1), quint64(3600), toULongLong),
        DEVICE(MaximumTimeSlice, 1000u, 20u, toUInt),
        DEVICE(SubsectionIntegralState, 0, 1, toInt),
        DEVICE(SpectrumBaudrate, 9600, 57600, toInt),
        DEVICE(XNeonCount, 1, 10, toInt),
        DEVICE(XNeonParam, "0,0", "12,34", toString),
        DEVICE(OpAutobasing, 2, 1, toInt),
        DEVICE(SwitchAutobasing, false, true, toBool),
        DEVICE(FloatData, false, true, toBool),
        KeyCase{"MultiChannelTecModuleCount", QVariant(1u), QVariant(3u),
                [](ConfigManager *s) { return QVariant(s->getMultiChannelTecModuleCount("DEV-1")); },
                [](ConfigManager *s, const QVariant &v) { s->setMultiChannelTecModuleCount(quint8(v.toUInt()), "DEV-1"); }},
        KeyCase{"MultiChannelCobTecEnabledChannel", QVariant(true), QVariant(false),
                [](ConfigManager *s) { return QVariant(s->getMultiChannelCobTecEnabledChannel(12, "DEV-1")); },
                [](ConfigManager *s, const QVariant &v) { s->setMultiChannelCobTecEnabledChannel(12, v.toBool(), "DEV-1"); }},
        // registry
        PLAIN(Language, 0, 3, toInt),
        PLAIN(ShowNotice, 1, 0, toInt),
        PLAIN(MotorCom, "COM3", "/dev/ttyUSB1", toString),
        PLAIN(MotorMaxStepNumber, 160000u, 200000u, toUInt),
        PLAIN(OpenSpectrometerOneByOne, false, true, toBool),
        KeyCase{"MotorGeneration", QVariant(1u), QVariant(2u),
                [](ConfigManager *s) { return QVariant(s->getMotorGeneration()); },
                [](ConfigManager *s, const QVariant &v) { s->setMotorGeneration(quint16(v.toUInt())); }},
        KeyCase{"MotorScrewRodLen", QVariant(50.0f), QVariant(12.5f),
                [](ConfigManager *s) { return QVariant(s->getMotorScrewRodLen()); },
                [](ConfigManager *s, const QVariant &v) { s->setMotorScrewRodLen(v.toFloat()); }},
        KeyCase{"NetSpectrumDataReverse", QVariant(1), QVariant(),
                [](ConfigManager *s) { return QVariant(s->getNetSpectrumDataReverse()); }, nullptr},
        KeyCase{"BaudrateEditable", QVariant(false), QVariant(),
                [](ConfigManager *s) { return QVariant(s->getBaudrateEditable()); }, nullptr},
    };
}

} // namespace

TEST_F(ConfigStoreTest, EveryKeyAnswersItsDefaultOnAFreshStore)
{
    for (const KeyCase &c : allKeys()) {
        const QVariant got = c.get(store);
        EXPECT_EQ(got.toString(), c.expectedDefault.toString()) << c.name;
    }
}

TEST_F(ConfigStoreTest, EveryWrittenKeyReadsBackAfterRestart)
{
    const auto keys = allKeys();
    for (const KeyCase &c : keys) {
        if (c.set)
            c.set(store, c.written);
    }
    // RITMode is written without a flush; a clean shutdown still writes it.
    restart();
    for (const KeyCase &c : keys) {
        if (!c.set)
            continue;
        EXPECT_EQ(c.get(store).toString(), c.written.toString()) << c.name;
    }
}

TEST_F(ConfigStoreTest, GroupedFamiliesReadTheirParametersBack)
{
    double a = 0, b = 0, c = 0;
    int n = 0;
    EXPECT_EQ(store->getBaseline(&a, &b), -1);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(store->getSmooth(&a, &b), -1);
    EXPECT_EQ(store->getInterp(&a, &b), -1);
    EXPECT_EQ(store->getKalmanFilter(&a, &b, &c), -1);
    EXPECT_EQ(store->getDforg(&n, &a), -1);

    store->setBaseline(2, 1e5, 3);
    store->setSmooth(1, 10, 2);
    store->setInterp(1, 200, 3000);
    store->setKalmanFilter(2, 1, 0.01, 0.5);
    store->setDforg(1, 7, 0.25);
    store->setNormalization(true, 4, 1001.5, 30);
    store->setXAxisClip(true, 300, 1800);
    store->setYAxisRounding(true, 2);
    store->setXRadiationDataRange(380, 780);
    store->setDeuteriumTungstenEnable(true, false);
    store->setAutoIntegralTime(true, 45000);
    restart();

    EXPECT_EQ(store->getBaseline(&a, &b), 2);
    EXPECT_EQ(a, 1e5);
    EXPECT_EQ(b, 3.0);
    EXPECT_EQ(store->getSmooth(&a, &b), 1);
    EXPECT_EQ(a, 10.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(store->getInterp(&a, &b), 1);
    EXPECT_EQ(a, 200.0);
    EXPECT_EQ(b, 3000.0);
    EXPECT_EQ(store->getKalmanFilter(&a, &b, &c), 2);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 0.01);
    EXPECT_EQ(c, 0.5);
    EXPECT_EQ(store->getDforg(&n, &a), 1);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(a, 0.25);
    bool on = false;
    int type = 0;
    store->getNormalization(&on, &type, &a, &b);
    EXPECT_TRUE(on);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(a, 1001.5);
    EXPECT_EQ(b, 30.0);
    EXPECT_TRUE(store->getXAxisClip(&a, &b));
    EXPECT_EQ(a, 300.0);
    EXPECT_EQ(b, 1800.0);
    EXPECT_TRUE(store->getYAxisRounding(&type));
    EXPECT_EQ(type, 2);
    store->getXRadiationDataRange(&a, &b);
    EXPECT_EQ(a, 380.0);
    EXPECT_EQ(b, 780.0);
    bool d = false, t = true;
    store->getDeuteriumTungstenEnable(&d, &t);
    EXPECT_TRUE(d);
    EXPECT_FALSE(t);
    unsigned int target = 0;
    EXPECT_TRUE(store->getAutoIntegralTime(&target));
    EXPECT_EQ(target, 45000u);
}

TEST_F(ConfigStoreTest, FreshGroupedDefaults)
{
    bool on = true;
    int type = -1;
    double peak = 0, width = 0, s = -1, e = -1;
    store->getNormalization(&on, &type, &peak, &width);
    EXPECT_FALSE(on);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(peak, 500.0);
    EXPECT_EQ(width, 20.0);
    EXPECT_FALSE(store->getXAxisClip(&s, &e));
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 4096.0);
    unsigned int target = 0;
    EXPECT_FALSE(store->getAutoIntegralTime(&target));
    EXPECT_EQ(target, 30000u);
    EXPECT_EQ(store->getSplicePoints(3), QVector<double>({0, 0, 0}));
}
