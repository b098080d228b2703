// Every key of the store: its default on a fresh store, a written value read
// back after a restart, and the key's literal group and name as the ini file
// holds it, checked on the file text in both directions. Defaults and names are
// written here from the settings tables, not taken from the store.
#include "ConfigStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>

#include <functional>

namespace {

// The file a key lives in: soft.ini, the device's device.ini (device "DEV-1")
// or the per-user registry file.
enum class KeyFile { Soft, Device, Registry };
// Short names for the table rows below, which would otherwise repeat KeyFile:: in each one.
constexpr KeyFile Soft = KeyFile::Soft;
constexpr KeyFile Device = KeyFile::Device;
constexpr KeyFile Registry = KeyFile::Registry;

// One row for one stored key, holding all that the tests need: where it lives, what it reads as
// when absent, a value to write, and how to reach it through the store. A new key needs only a new
// row to be covered by the default, round-trip, setter and getter tests.
struct KeyCase
{
    // Used in the failure messages, to tell which row of the loop went wrong.
    const char *name;
    KeyFile file;
    const char *group;  // "" for keys outside any group (the file's [General] section)
    const char *key;
    // Compared as text through toString(), so it has to print the same as the getter's result,
    // while the two types may differ.
    QVariant expectedDefault;
    // An invalid QVariant marks a key without a setter, and the getter test skips such a row in
    // its main loop.
    QVariant written;
    // The store comes in as an argument and is not captured, because restart() puts a new store
    // behind the fixture's pointer while the rows live on.
    std::function<QVariant(ConfigManager *)> get;
    // Null for a key that can only be read. Calling an empty std::function throws, so the loops
    // test it before use.
    std::function<void(ConfigManager *, const QVariant &)> set;
};

// Builds a row from the common part of the accessor names. PLAIN(Snr, ..., toInt) gives lambdas
// that call s->getSnr() and s->setSnr(v.toInt()); conv is the name of the QVariant member that
// turns the written value into the setter's type. A name may start with a digit, as in
// 532LaserPowerAdjust, since it is joined to get or set before it has to be a valid identifier.
#define PLAIN(Name, File, Group, Key, Def, Value, conv)                                \
    KeyCase{#Name, File, Group, Key, QVariant(Def), QVariant(Value),                   \
            [](ConfigManager *s) { return QVariant(s->get##Name()); },                 \
            [](ConfigManager *s, const QVariant &v) { s->set##Name(v.conv()); }}

// Like PLAIN, but passes "DEV-1" as the last argument of both accessors. fileOf() uses the same
// name for its path, so the two have to be changed together.
#define DEVICE(Name, File, Group, Key, Def, Value, conv)                               \
    KeyCase{#Name, File, Group, Key, QVariant(Def), QVariant(Value),                   \
            [](ConfigManager *s) { return QVariant(s->get##Name("DEV-1")); },          \
            [](ConfigManager *s, const QVariant &v) { s->set##Name(v.conv(), "DEV-1"); }}

// Builds the rows anew on each call. The default folders come from QDir::homePath() at that
// moment, so they follow the home directory in force while the test runs and not the one at
// program start.
std::vector<KeyCase> allKeys()
{
    // Where a value to write is given, it differs from the key's default, so a getter that fell
    // back to the default would be noticed. Keep to this when adding a row. ShowLegend pairs the
    // numbers 1 and 0 with toBool because its getter answers a number while its setter is given a
    // bool. Rows written out as KeyCase include those that need a cast, those without a setter,
    // and the one whose channel number 12 forms the end of its key.
    return {
        PLAIN(532LaserPowerAdjust, Soft, "", "532_laser_power_adjust", true, false, toBool),
        PLAIN(BaselineMode, Soft, "", "BaselineMode", 0, 1, toInt),
        PLAIN(CameraSettings, Soft, "", "camerasettings", "0,6,6235,1104,0,0,0,0,1", "1,2,3,4,5,6,7,8,9", toString),
        PLAIN(Collect, Soft, "", "collect", 0, 3, toInt),
        PLAIN(ConcentrationParam, Soft, "", "concentrationparam", "sample,263,10,10", "water,532,5,7", toString),
        PLAIN(DefaultServer, Soft, "Library", "default_server", "", "127.0.0.1:8080", toString),
        PLAIN(FwhmShift, Soft, "", "FWHM_shift", 0.0, 12.5, toDouble),
        PLAIN(FwhmWavelength, Soft, "", "FWHM_wavelength", 0.0, 1.25, toDouble),
        PLAIN(FastSavePath, Soft, "", "fastsavepath", "", "/tmp/fast save", toString),
        PLAIN(IdentifyAlgorithm, Soft, "", "identify_algorithm", 0, 2, toInt),
        PLAIN(IntegralTimeUnitSelfAdaption, Soft, "", "integral_time_unit_self_adaption", true, false, toBool),
        PLAIN(Laser, Soft, "", "laser", 0, 3, toInt),
        PLAIN(MinPeak, Soft, "", "minpeak", 0, 150, toInt),
        PLAIN(NormalExit, Soft, "", "normal_exit", 1, 0, toInt),
        PLAIN(RITMode, Soft, "", "RITMode", 0, 1, toInt),
        PLAIN(RunningMode, Soft, "", "running_mode", 1, 41, toInt),
        PLAIN(Snr, Soft, "", "snr", 100, 7, toInt),
        PLAIN(SpecParallelMode, Soft, "", "specparallelmode", 3, 0, toInt),
        PLAIN(SqliteEndPoint, Soft, "", "sqliteEndPoint", 0, 1234, toInt),
        PLAIN(StrayLightCorrection, Soft, "", "stray_light_correction", true, false, toBool),
        PLAIN(UsingYAxisNonlinear, Soft, "", "using_y_axis_nonlinear", 0, 1, toInt),
        PLAIN(WhiteboardSaveLocal, Soft, "", "WhiteboardSaveLocal", false, true, toBool),
        PLAIN(XOffsetEnable, Soft, "", "XOffsetEnable", 0, 1, toInt),
        PLAIN(BatchCollect, Soft, "", "batchcollect", false, true, toBool),
        PLAIN(MotorAxisType, Soft, "", "motoraxistype", 0, 2, toInt),
        PLAIN(MultiSpectrum, Soft, "", "multispectrum", 0, 4, toInt),
        // Plot
        PLAIN(XAxisAutoRange, Soft, "Plot", "xaxis_autorange", true, false, toBool),
        PLAIN(XAxisMin, Soft, "Plot", "xaxis_min", 0.0, 100.5, toDouble),
        PLAIN(XAxisMax, Soft, "Plot", "xaxis_max", 3200.0, 2000.0, toDouble),
        PLAIN(YAxisAutoRange, Soft, "Plot", "yaxis_autorange", true, false, toBool),
        PLAIN(YAxisMin, Soft, "Plot", "yaxis_min", -10000.0, -5.0, toDouble),
        PLAIN(YAxisMax, Soft, "Plot", "yaxis_max", 70000.0, 65535.0, toDouble),
        PLAIN(XAxisType, Soft, "Plot", "xaxis_type", 0, 2, toInt),
        PLAIN(XAxisReversed, Soft, "Plot", "xAxisReversed", 0, 1, toInt),
        PLAIN(ShowLegend, Soft, "Plot", "show_legend", 1, 0, toBool),
        PLAIN(ShowFillPeak, Soft, "Plot", "showfillpeak", 0, 1, toInt),
        PLAIN(ShowPeakLine, Soft, "Plot", "showpeakline", 1, 0, toInt),
        PLAIN(ShowPeakX, Soft, "Plot", "showpeakx", 1, 0, toInt),
        PLAIN(ShowPeakY, Soft, "Plot", "showpeaky", 1, 0, toInt),
        // algorithms
        PLAIN(AutoPress, Soft, "algorithms", "AutoPress", false, true, toBool),
        PLAIN(Derivative, Soft, "algorithms", "Derivative", false, true, toBool),
        PLAIN(InterpMethod, Soft, "algorithms", "interp_method", 0, 1, toInt),
        PLAIN(InterpStep, Soft, "algorithms", "interp_step", 0, 2, toInt),
        PLAIN(SmoothMethod, Soft, "algorithms", "smooth_method", 0, 3, toInt),
        PLAIN(DerivativeOrder, Soft, "algorithms", "derivative_order", 0, 1, toInt),
        PLAIN(DisplayNormalization, Soft, "algorithms", "DisplayNormalization", false, true, toBool),
        PLAIN(MultipleScattering, Soft, "algorithms", "MultipleScattering", 2, 5, toInt),
        // OFS
        PLAIN(BaseLineAlignment, Soft, "OFS", "base_line_alignment", true, false, toBool),
        // Radio
        PLAIN(DeuteriumPath, Soft, "Radio", "deuterium_path", "", "/lamps/d2.txt", toString),
        PLAIN(TungstenPath, Soft, "Radio", "tungsten_path", "", "/lamps/w.txt", toString),
        PLAIN(RadiaUnit, Soft, "Radio", "radia_unit", "W/cm2/nm", "uW/cm2/nm", toString),
        // Motor
        PLAIN(MotorBaudrate, Soft, "Motor", "motor_baudrate", 9600, 115200, toInt),
        PLAIN(MotorXPos, Soft, "Motor", "motorxpos", 0.0, 12.25, toDouble),
        PLAIN(MotorYPos, Soft, "Motor", "motorypos", 0.0, -3.5, toDouble),
        PLAIN(MotorZPos, Soft, "Motor", "motorzpos", 8000.0, 7000.0, toDouble),
        PLAIN(MaxZPosition, Soft, "Motor", "maxzposition", 0.0, 6500.0, toDouble),
        PLAIN(ControllerAddress, Soft, "Motor", "controller_address", "192.168.0.11", "10.0.0.5", toString),
        PLAIN(DirectLinkSubnet, Soft, "", "direct_link_subnet", "", "192.168.10", toString),
        // Ports
        PLAIN(PowerSupplyPort, Soft, "Ports", "power_supply_port", "", "/dev/ttyUSB2", toString),
        PLAIN(TemperatureStagePort, Soft, "Ports", "temperature_stage_port", "", "/dev/ttyS4", toString),
        PLAIN(SerialSpectrometerPort, Soft, "Ports", "serial_spectrometer_port", "", "/dev/ttyACM0", toString),
        // Library
        PLAIN(OrganisationName, Soft, "Library", "organisation_name", "TarvexPlus", "Lab 7", toString),
        PLAIN(HandheldUrl, Soft, "Library", "handheld_url", "", "http://192.0.2.8:8080", toString),
        PLAIN(NetworkReplyMaxBytes, Soft, "Library", "network_reply_max_bytes", 67108864, 1048576, toInt),
        // Dialogs: the user's documents folder of the test's private home
        PLAIN(CalibrationFilesFolder, Soft, "Dialogs", "calibration_files_folder", QDir::homePath() + "/Documents",
              "/tmp/lamps", toString),
        PLAIN(ReportsFolder, Soft, "Dialogs", "reports_folder", QDir::homePath() + "/Documents", "/tmp/reports",
              toString),
        PLAIN(ImagesFolder, Soft, "Dialogs", "images_folder", QDir::homePath() + "/Documents", "/tmp/pictures",
              toString),
        PLAIN(ModelsFolder, Soft, "Dialogs", "models_folder", QDir::homePath() + "/Documents", "/tmp/models",
              toString),
        // The spectrum dialogs' last folders keep their keys; they too start in the documents folder.
        PLAIN(LastExportPath, Soft, "", "last_export_path", QDir::homePath() + "/Documents", "/tmp/exports", toString),
        PLAIN(LastImportPath, Soft, "", "last_import_path", QDir::homePath() + "/Documents", "/tmp/imports", toString),
        // Lims
        PLAIN(LimsHost, Soft, "Lims", "host", "127.0.0.1", "10.0.0.8", toString),
        // Remote
        PLAIN(RemoteListenAddress, Soft, "Remote", "listen_address", "127.0.0.1", "0.0.0.0", toString),
        PLAIN(RemoteAllowedPeers, Soft, "Remote", "allowed_peers", "", "192.168.1.20,192.168.1.21", toString),
        PLAIN(RemoteFrameTimeoutMs, Soft, "Remote", "frame_timeout_ms", 30000, 2500, toInt),
        PLAIN(RemoteIdleTimeoutMs, Soft, "Remote", "idle_timeout_ms", 600000, 45000, toInt),
        // device.ini
        DEVICE(UsIntegration, Device, "", "us_integration", quint64(50000), quint64(6000000000ull), toULongLong),
        DEVICE(AvgCount, Device, "", "avgcount", 1, 8, toInt),
        DEVICE(AvgCountHard, Device, "", "avgcount_hard", 1, 4, toInt),
        DEVICE(Boxcar, Device, "", "boxcar", 0, 3, toInt),
        DEVICE(CcdIntegration, Device, "", "ccdintegration", 0, 9, toInt),
        DEVICE(ContinueCollectDistanceMS, Device, "", "ContinueCollectDistanceMS", 0, 250, toInt),
        DEVICE(IntensityCalibration, Device, "", "intensitycalibration", false, true, toBool),
        DEVICE(LaserWavelength, Device, "", "laser_wavelength", 785.0, 532.1, toDouble),
        DEVICE(LaserPower, Device, "", "laser_power", 50, 300, toInt),
        DEVICE(LaserPowerGear, Device, "", "laser_power_gear", 0, 5, toInt),
        DEVICE(LaserDelayOpen, Device, "", "laserdelayopen", 50, 800, toInt),
        DEVICE(LaserTime, Device, "", "lasertime", quint64(1), quint64(3600), toULongLong),
        DEVICE(MaximumTimeSlice, Device, "", "maximum_time_slice", 1000u, 20u, toUInt),
        DEVICE(SubsectionIntegralState, Device, "", "SubsectionIntegral_state", 0, 1, toInt),
        DEVICE(SpectrumBaudrate, Device, "", "spectrum_baudrate", 9600, 57600, toInt),
        DEVICE(XNeonCount, Device, "", "xneoncount", 1, 10, toInt),
        DEVICE(XNeonParam, Device, "", "xneonparam", "0,0", "12,34", toString),
        DEVICE(OpAutobasing, Device, "advanced", "op_autobasing", 2, 1, toInt),
        DEVICE(SwitchAutobasing, Device, "advanced", "switch_autobasing", false, true, toBool),
        DEVICE(FloatData, Device, "advanced", "float_data", false, true, toBool),
        KeyCase{"MultiChannelTecModuleCount", Device, "", "multi_channel_tec_module_count", QVariant(1u), QVariant(3u),
                [](ConfigManager *s) { return QVariant(s->getMultiChannelTecModuleCount("DEV-1")); },
                [](ConfigManager *s, const QVariant &v) { s->setMultiChannelTecModuleCount(quint8(v.toUInt()), "DEV-1"); }},
        KeyCase{"MultiChannelCobTecEnabledChannel", Device, "", "multi_channel_COB_TEC_enabled_channel12", QVariant(true), QVariant(false),
                [](ConfigManager *s) { return QVariant(s->getMultiChannelCobTecEnabledChannel(12, "DEV-1")); },
                [](ConfigManager *s, const QVariant &v) { s->setMultiChannelCobTecEnabledChannel(12, v.toBool(), "DEV-1"); }},
        DEVICE(TecTargetMin, Device, "", "tec_target_min", -50.0, -20.5, toDouble),
        DEVICE(TecTargetMax, Device, "", "tec_target_max", 60.0, 35.0, toDouble),
        // registry
        PLAIN(Language, Registry, "", "language", 0, 3, toInt),
        PLAIN(ShowNotice, Registry, "", "show_notice", 1, 0, toInt),
        PLAIN(MotorCom, Registry, "", "MotorCom", "COM3", "/dev/ttyUSB1", toString),
        PLAIN(MotorMaxStepNumber, Registry, "", "motor_max_step_number", 160000u, 200000u, toUInt),
        PLAIN(OpenSpectrometerOneByOne, Registry, "", "open_spectrometer_one_by_one", false, true, toBool),
        PLAIN(FirmwarePassphrase, Registry, "", "firmware_passphrase", "", "TESTPW12345678", toString),
        KeyCase{"MotorGeneration", Registry, "", "MotorGeneration", QVariant(1u), QVariant(2u),
                [](ConfigManager *s) { return QVariant(s->getMotorGeneration()); },
                [](ConfigManager *s, const QVariant &v) { s->setMotorGeneration(quint16(v.toUInt())); }},
        KeyCase{"MotorScrewRodLen", Registry, "", "motor_screwrod_len", QVariant(50.0f), QVariant(12.5f),
                [](ConfigManager *s) { return QVariant(s->getMotorScrewRodLen()); },
                [](ConfigManager *s, const QVariant &v) { s->setMotorScrewRodLen(v.toFloat()); }},
        KeyCase{"NetSpectrumDataReverse", Registry, "", "net_spectrum_data_reverse", QVariant(1), QVariant(),
                [](ConfigManager *s) { return QVariant(s->getNetSpectrumDataReverse()); }, nullptr},
        KeyCase{"BaudrateEditable", Soft, "", "baudrate_editable", QVariant(false), QVariant(),
                [](ConfigManager *s) { return QVariant(s->getBaudrateEditable()); }, nullptr},
    };
}

// The key names of each [section] of an ini file's text, read line by line
// (a section header, then "name=value" lines), independent of QSettings.
QMap<QString, QStringList> sectionsOf(const QString &path)
{
    // Maps a section to the key names found in it; the values are dropped, since the callers only
    // ask whether a name is present.
    QMap<QString, QStringList> sections;
    QFile f(path);
    // A file that does not exist yet gives an empty map, so its keys count as absent. The setter
    // test relies on this for the first key of each file.
    if (!f.open(QIODevice::ReadOnly))
        return sections;
    // Lines before the first header are counted as [General], the section QSettings uses for keys
    // without a group.
    QString section = "General";
    for (const QByteArray &raw : f.readAll().split('\n')) {
        // Trimming also removes a CR left by the split at the line feed, so files with either kind
        // of line end read the same.
        const QString line = QString::fromUtf8(raw).trimmed();
        // A header loses its first and last character: "[Plot]" has 6 characters, and the 4 from
        // index 1 give "Plot". For other lines the name ends at the first equals sign, so more of
        // them in the value do no harm.
        if (line.startsWith('[') && line.endsWith(']'))
            section = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            sections[section] << line.left(line.indexOf('=')).trimmed();
    }
    return sections;
}

} // namespace

// Adds the step from a row's KeyFile to a path, which needs both the fixture's folders and its
// running store. The tests that go only through the accessors stay on the plain ConfigStoreTest.
class ConfigKeyFileTest : public ConfigStoreTest
{
protected:
    // Asks the running store for the device folder, so it may be called only while the store
    // pointer is valid. The device path then follows the store's own naming of folders.
    QString fileOf(KeyFile file) const
    {
        // The switch has no default, which lets a compiler that checks for this warn when a new
        // KeyFile value is not handled. Registry leaves the switch for the return below it.
        switch (file) {
        case KeyFile::Soft:
            return dataDir() + "/soft.ini";
        case KeyFile::Device:
            return store->getDeviceDir("DEV-1") + "/device.ini";
        case KeyFile::Registry:
            break;
        }
        return registryFile();
    }
};

// Each setter writes its literal name into its literal section of its file.
TEST_F(ConfigKeyFileTest, EverySetterWritesTheLiteralKeyOfItsFile)
{
    for (const KeyCase &c : allKeys()) {
        // Keys without a setter have nothing to write; they are covered by the getter test.
        if (!c.set)
            continue;
        // An empty group is written by QSettings under [General], so that is the section to look
        // in. *c.group is the first character, which is zero for the empty text.
        const QString section = *c.group ? QString(c.group) : QString("General");
        const QString path = fileOf(c.file);
        // The rows share one data folder and the files fill up as the loop goes on. Checking that
        // the name is absent first shows that this row's setter wrote it and not an earlier one.
        // Two rows with the same file, group and key would fail here at the second one.
        EXPECT_FALSE(sectionsOf(path).value(section).contains(c.key)) << c.name << " written before its setter ran";
        // Goes through the store pointer as it is now, because the restart in the round before has
        // replaced it.
        c.set(store, c.written);
        restart();  // every pending write reaches the file
        // Looks at the file's text and not through QSettings, so a wrong name or section shows
        // even if the store would read its own writing back correctly.
        EXPECT_TRUE(sectionsOf(path).value(section).contains(c.key))
            << c.name << ": no " << c.key << " in [" << section.toStdString() << "] of " << path.toStdString();
    }
}

// Each getter reads its literal name: the value is written into the file under
// that name by QSettings alone, then read through the store.
TEST_F(ConfigKeyFileTest, EveryGetterReadsTheLiteralKeyOfItsFile)
{
    // Built once, so that the writing loop and both reading loops work on the same rows.
    const auto keys = allKeys();
    for (const KeyCase &c : keys) {
        if (!c.written.isValid())
            continue;
        // Lives for one round: its destructor saves the value, and with it ends the group opened
        // below, so no endGroup() is needed and the next row starts outside any group.
        QSettings raw(fileOf(c.file), QSettings::IniFormat);
        if (*c.group)
            raw.beginGroup(c.group);
        raw.setValue(c.key, c.written);
    }
    // The values went into the files past the store. The restart gives a store that starts from
    // those files and not from anything it held before.
    restart();
    for (const KeyCase &c : keys) {
        if (!c.written.isValid())
            continue;
        // Both sides are compared as text because the getters return different types, such as
        // quint64, bool and float, while the file holds only text.
        EXPECT_EQ(c.get(store).toString(), c.written.toString()) << c.name << " does not read " << c.key;
    }
    // The two keys without a setter, read with a value other than their default.
    for (const KeyCase &c : keys) {
        if (c.set)
            continue;
        QSettings raw(fileOf(c.file), QSettings::IniFormat);
        // Makes a value that cannot be mistaken for the default: a bool is turned round, so false
        // becomes true, and a number goes up by one, so 1 becomes 2.
        const QVariant other = c.expectedDefault.type() == QVariant::Bool ? QVariant(!c.expectedDefault.toBool())
                                                                          : QVariant(c.expectedDefault.toInt() + 1);
        // Written without beginGroup(), which fits because both rows without a setter have an
        // empty group. A grouped one would need the same step as in the first loop.
        raw.setValue(c.key, other);
        // Here raw is still alive when the store restarts, so its destructor would save too late;
        // the sync puts the value into the file first.
        raw.sync();
        restart();
        EXPECT_EQ(c.get(store).toString(), other.toString()) << c.name << " does not read " << c.key;
    }
}

TEST_F(ConfigStoreTest, EveryKeyAnswersItsDefaultOnAFreshStore)
{
    // Nothing is written in this loop, so each row is read from an unset key. The rows without a
    // setter are included, as reading is all they need.
    for (const KeyCase &c : allKeys()) {
        const QVariant got = c.get(store);
        // As text a float default of 50.0f and the getter's result both read "50", so the row's
        // types need not match exactly.
        EXPECT_EQ(got.toString(), c.expectedDefault.toString()) << c.name;
    }
}

TEST_F(ConfigStoreTest, EveryWrittenKeyReadsBackAfterRestart)
{
    const auto keys = allKeys();
    // All values are written before the one restart, unlike in the setter test, which restarts for
    // each row. A setter that changed another row's key would therefore show up in the reading
    // loop.
    for (const KeyCase &c : keys) {
        if (c.set)
            c.set(store, c.written);
    }
    // RITMode is written without a flush; a clean shutdown still writes it.
    restart();
    for (const KeyCase &c : keys) {
        // Rows without a setter were not written, and their empty value would not match what the
        // getter answers.
        if (!c.set)
            continue;
        EXPECT_EQ(c.get(store).toString(), c.written.toString()) << c.name;
    }
}

TEST_F(ConfigStoreTest, GroupedFamiliesReadTheirParametersBack)
{
    // These variables are used again for one family after another. The stored values differ from
    // one read to the next, so a getter that left its targets alone would be caught by the
    // leftover numbers.
    double a = 0, b = 0, c = 0;
    int n = 0;
    // The method number is the return value and the parameters come through the pointers. With
    // nothing stored the method is -1, yet the parameters are still filled in, here with 0 and 2.
    EXPECT_EQ(store->getBaseline(&a, &b), -1);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(store->getSmooth(&a, &b), -1);
    EXPECT_EQ(store->getInterp(&a, &b), -1);
    EXPECT_EQ(store->getKalmanFilter(&a, &b, &c), -1);
    EXPECT_EQ(store->getDforg(&n, &a), -1);

    // For these five the first argument is the method that the getter later returns, and the rest
    // are its parameters in the order of the getter's pointers. The numbers differ within each
    // call, so swapped parameters would show.
    store->setBaseline(2, 1e5, 3);
    store->setSmooth(1, 10, 2);
    store->setInterp(1, 200, 3000);
    store->setKalmanFilter(2, 1, 0.01, 0.5);
    store->setDforg(1, 7, 0.25);
    store->setNormalization(true, 4, 1001.5, 30);
    // The start is below the end, which the clip needs in order to read as on; an empty range
    // would answer false.
    store->setXAxisClip(true, 300, 1800);
    store->setYAxisRounding(true, 2);
    store->setXRadiationDataRange(380, 780);
    store->setDeuteriumTungstenEnable(true, false);
    store->setAutoIntegralTime(true, 45000);
    // One restart for all families, so the reads below do not rest on values held by the store
    // that wrote them.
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
    // Returns nothing, unlike the families above: the on/off state comes through the first
    // pointer.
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
    // Both start as the opposite of what was stored, so each must be written by the getter, and a
    // mix-up of the two would fail both checks.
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
    // The start values differ from the expected results, for example -1 for a type that must
    // become 0, so an output the getter did not touch would fail.
    bool on = true;
    int type = -1;
    double peak = 0, width = 0, s = -1, e = -1;
    store->getNormalization(&on, &type, &peak, &width);
    EXPECT_FALSE(on);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(peak, 500.0);
    EXPECT_EQ(width, 20.0);
    // The clip is off, but its range is still delivered, from 0 to 4096.
    EXPECT_FALSE(store->getXAxisClip(&s, &e));
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 4096.0);
    unsigned int target = 0;
    // Off by default, while the target still comes back as 30000, the same value that an unusable
    // text for this key gives.
    EXPECT_FALSE(store->getAutoIntegralTime(&target));
    EXPECT_EQ(target, 30000u);
    // The argument sets the length of the result, so three points that were never stored give
    // three zeros and not an empty vector.
    EXPECT_EQ(store->getSplicePoints(3), QVector<double>({0, 0, 0}));
}
