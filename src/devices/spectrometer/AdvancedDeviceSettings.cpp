/*
 * Keeps one spectrometer's loaded settings in step with the device and the stored copy. A load
 * fills current from the store and, unless told otherwise, overwrites it with what the device
 * reports. apply compares an edited record with current, sends the differences and makes the
 * result the new current, so a load has to come first. Comparing and sending run over one table of
 * steps. The averaging, binning and clock calls go straight to the device and leave that record
 * alone.
 */
#include "devices/spectrometer/AdvancedDeviceSettings.h"

#include "app/ConfigManager.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <functional>

namespace {

constexpr uint8_t kDeviceOn = 1;
constexpr uint32_t kFallbackBaudrate = 115200;
// The processing modes are 0, 1 and 2; anything else a device reports means off.
constexpr int kModeCount = 3;

int usableMode(uint8_t reported)
{
    // A report of 2 stays 2, while 3 or 255 becomes 0, so the field ends between 0 and 2.
    return reported < kModeCount ? int(reported) : 0;
}

// A binning mode of 0 or 1 is no binning (combo index 0); mode n is index n - 1.
int binningIndex(uint16_t mode)
{
    // Mode 2 gives index 1 and mode 4 gives 3; testing for less than 2 first keeps mode 0 from
    // ending at -1.
    return mode < 2 ? 0 : int(mode) - 1;
}

// One item of apply: whether it changed, how it is sent, and how a refusal puts
// the loaded values back into the record that is stored.
struct ApplyStep
{
    AdvancedDeviceSettings::Item item;
    std::function<bool(const SPECTRUM_ADVANCED_SETTING &, const SPECTRUM_ADVANCED_SETTING &)> differs;
    std::function<int(SpectrometerManager &, const QString &, const SPECTRUM_ADVANCED_SETTING &)> send;
    // Must cover the same fields that differs compares, or a refused value would be stored as if
    // the device had taken it.
    std::function<void(SPECTRUM_ADVANCED_SETTING &, const SPECTRUM_ADVANCED_SETTING &)> keepLoaded;
};

// The member name has to be pasted into three lambdas, which a function could not do. The call
// argument is written in terms of m, k and p, the parameter names of the sending lambda, so
// renaming those breaks the table entries.
#define FIELD_STEP(item, field, call)                                                                             \
    ApplyStep{item, [](const SPECTRUM_ADVANCED_SETTING &a, const SPECTRUM_ADVANCED_SETTING &b) { return a.field != b.field; }, \
              [](SpectrometerManager &m, const QString &k, const SPECTRUM_ADVANCED_SETTING &p) { return call; },  \
              [](SPECTRUM_ADVANCED_SETTING &r, const SPECTRUM_ADVANCED_SETTING &old) { r.field = old.field; }}

// Built once, at the first call, and shared by all instances; manager and key are passed in when a
// step is sent. Entry order is the order of the device calls. A new field needs an entry here, or
// sameSettings does not notice its change and apply does not send it.
const QVector<ApplyStep> &applySteps()
{
    using A = AdvancedDeviceSettings;
    static const QVector<ApplyStep> steps = {
        FIELD_STEP(A::BoxcarMode, op_boxcar, m.setBoxcarMode(k, uint8_t(p.op_boxcar))),
        FIELD_STEP(A::StretchMode, op_stretch, m.setDataStretchMode(k, uint8_t(p.op_stretch))),
        FIELD_STEP(A::AdjacentCellCalibration, adjacent_cell_calibration,
                   m.setAdjacentCellCalibrationEnable(k, p.adjacent_cell_calibration ? 1 : 0)),
        FIELD_STEP(A::HardwareSubDarkLevel, hardware_sub_dark_level,
                   m.setHardwareSubDarkLevelEnable(k, p.hardware_sub_dark_level ? 1 : 0)),
        FIELD_STEP(A::AnalogGain, analog_gain, m.setAnalogGain(k, uint8_t(p.analog_gain))),
        FIELD_STEP(A::BalanceGain, balance_gain, m.set4402BalanceCommand(k, uint8_t(p.balance_gain))),
        FIELD_STEP(A::SerialType, serial_type, m.set24PinSerialType(k, uint8_t(p.serial_type))),
        ApplyStep{A::SerialPortBaudrate,
                  [](const SPECTRUM_ADVANCED_SETTING &a, const SPECTRUM_ADVANCED_SETTING &b) {
                      return a.serial_port != b.serial_port || a.baudrate != b.baudrate;
                  },
                  [](SpectrometerManager &m, const QString &k, const SPECTRUM_ADVANCED_SETTING &p) {
                      return m.setSerialPortBaudrate(k, uint8_t(p.serial_port & 0xFF), p.baudrate);
                  },
                  [](SPECTRUM_ADVANCED_SETTING &r, const SPECTRUM_ADVANCED_SETTING &old) {
                      r.serial_port = old.serial_port;
                      r.baudrate = old.baudrate;
                  }},
        FIELD_STEP(A::GraceLaserEnable, grace_laser_enable, m.setGraceLaserEnable(k, p.grace_laser_enable ? 1 : 0)),
        FIELD_STEP(A::GraceLaserClock, grace_laser_clock_Hz, m.setGraceLaserClockHz(k, p.grace_laser_clock_Hz)),
        FIELD_STEP(A::LowpassFilter, lowpass_filter, m.setLowpassFilterEnable(k, p.lowpass_filter ? 1 : 0)),
        FIELD_STEP(A::FloatData, float_data, m.setDataType(k, p.float_data ? 1 : 0)),
        ApplyStep{A::PixelOcclusion,
                  [](const SPECTRUM_ADVANCED_SETTING &a, const SPECTRUM_ADVANCED_SETTING &b) {
                      return a.left_occlusion != b.left_occlusion || a.right_occlusion != b.right_occlusion
                          || a.left_occlusion_enable != b.left_occlusion_enable
                          || a.right_occlusion_enable != b.right_occlusion_enable;
                  },
                  [](SpectrometerManager &m, const QString &k, const SPECTRUM_ADVANCED_SETTING &p) {
                      return m.setSpectralPixelOcclusion(k, p.left_occlusion, p.right_occlusion,
                                                         p.left_occlusion_enable ? 1 : 0,
                                                         p.right_occlusion_enable ? 1 : 0);
                  },
                  [](SPECTRUM_ADVANCED_SETTING &r, const SPECTRUM_ADVANCED_SETTING &old) {
                      // All four go back, even those that had not changed, since the device
                      // answers with one code for the whole group.
                      r.left_occlusion = old.left_occlusion;
                      r.right_occlusion = old.right_occlusion;
                      r.left_occlusion_enable = old.left_occlusion_enable;
                      r.right_occlusion_enable = old.right_occlusion_enable;
                  }},
        ApplyStep{A::OddEvenAdjust,
                  [](const SPECTRUM_ADVANCED_SETTING &a, const SPECTRUM_ADVANCED_SETTING &b) {
                      return a.odd_adjust_param != b.odd_adjust_param || a.even_adjust_param != b.even_adjust_param
                          || a.odd_adjust_enable != b.odd_adjust_enable || a.even_adjust_enable != b.even_adjust_enable;
                  },
                  [](SpectrometerManager &m, const QString &k, const SPECTRUM_ADVANCED_SETTING &p) {
                      return m.setOddEvenAdjustConfig(k, p.odd_adjust_param, p.even_adjust_param,
                                                      p.odd_adjust_enable ? 1 : 0, p.even_adjust_enable ? 1 : 0);
                  },
                  [](SPECTRUM_ADVANCED_SETTING &r, const SPECTRUM_ADVANCED_SETTING &old) {
                      r.odd_adjust_param = old.odd_adjust_param;
                      r.even_adjust_param = old.even_adjust_param;
                      r.odd_adjust_enable = old.odd_adjust_enable;
                      r.even_adjust_enable = old.even_adjust_enable;
                  }},
    };
    return steps;
}

#undef FIELD_STEP

} // namespace

// Keeps references to the manager and the store, so both must outlive this object. Nothing is read
// until load is called.
AdvancedDeviceSettings::AdvancedDeviceSettings(SpectrometerManager &manager, ConfigManager &store, const QString &deviceKey)
    : manager(manager), store(store), key(deviceKey)
{
}

bool AdvancedDeviceSettings::load(bool storedOnly)
{
    // The stored record comes first because it supplies the fields the device is not asked for,
    // such as those of the grace laser, and the modes that takeMode compares against.
    store.getAdvancedSetting(current, key);
    // Cleared so that a load from the store alone shows these flags as off instead of what an
    // earlier device load had found.
    current.adjacent_cell_calibration = false;
    current.hardware_sub_dark_level = false;
    current.lowpass_filter = false;
    if (storedOnly)
        return false;

    bool modeChanged = false;
    // Compares the raw report with the stored mode, then keeps a usable value. With 1 stored and 2
    // reported, the field becomes 2 and load answers true.
    const auto takeMode = [&modeChanged](int32_t &field, uint8_t reported) {
        if (int32_t(reported) != field)
            modeChanged = true;
        field = usableMode(reported);
    };
    takeMode(current.op_boxcar, manager.getBoxcarMode(key));
    takeMode(current.op_stretch, manager.getDataStretchMode(key));
    takeMode(current.op_autobasing, manager.getAutoBasingStatus(key));

    uint16_t left = 0, right = 0;
    uint8_t leftOn = 0, rightOn = 0;
    manager.getSpectralPixelOcclusion(key, &left, &right, &leftOn, &rightOn);
    current.left_occlusion = left;
    current.right_occlusion = right;
    current.left_occlusion_enable = leftOn == kDeviceOn;
    current.right_occlusion_enable = rightOn == kDeviceOn;

    current.analog_gain = int16_t(manager.getAnalogGain(key));
    current.balance_gain = int16_t(manager.get4402BalanceCommand(key));

    uint16_t odd = 0, even = 0;
    uint8_t oddOn = 0, evenOn = 0;
    manager.getOddEvenAdjustConfig(key, &odd, &even, &oddOn, &evenOn);
    current.odd_adjust_param = odd;
    current.even_adjust_param = even;
    current.odd_adjust_enable = oddOn == kDeviceOn;
    current.even_adjust_enable = evenOn == kDeviceOn;

    current.float_data = manager.getDataType(key) == 1;
    current.adjacent_cell_calibration = manager.getAdjacentCellCalibrationEnable(key) == kDeviceOn;
    current.hardware_sub_dark_level = manager.getHardwareSubDarkLevelEnable(key) == kDeviceOn;
    current.serial_type = int32_t(manager.get24PinSerialType(key) & 0xFF);
    uint8_t port = uint8_t(current.serial_port & 0xFF);
    uint32_t baud = current.baudrate;
    if (manager.getSerialPortBaudrate(key, &port, &baud) == 0) {
        current.serial_port = port;
        current.baudrate = baud;
    } else {
        // If the device gives no answer, port 1 at 115200 baud replaces the stored pair in the
        // loaded record.
        current.serial_port = 1;
        current.baudrate = kFallbackBaudrate;
    }
    current.lowpass_filter = manager.getLowpassFilterEnable(key) == kDeviceOn;

    // 0xFF lies outside the two known modes, so if the call writes nothing the result is -1, as
    // for an unknown mode.
    uint8_t average = 0xFF;
    manager.getAverageMode(key, &average);
    modes.averageMode = average <= 1 ? int(average) : -1;
    uint16_t pixelBinning = 0, timeBinning = 0;
    manager.getPixelBinningMode(key, &pixelBinning);
    manager.getTimeBinningMode(key, &timeBinning);
    modes.pixelBinningIndex = binningIndex(pixelBinning);
    modes.timeBinningIndex = binningIndex(timeBinning);
    return modeChanged;
}

// adopted starts as the edited record and loses whatever the device refuses. Say the analog gain
// goes from 1 to 3 and is refused, while a new boxcar mode is accepted: the gain stays 1, the
// boxcar mode is stored, and AnalogGain is returned.
QVector<AdvancedDeviceSettings::Item> AdvancedDeviceSettings::apply(const SPECTRUM_ADVANCED_SETTING &pending)
{
    QVector<Item> refused;
    // A change of the dark-noise mode alone gets past this test; the loop then sends nothing, but
    // the record is still stored.
    if (sameSettings(pending, current))
        return refused;
    SPECTRUM_ADVANCED_SETTING adopted = pending;
    for (const ApplyStep &step : applySteps()) {
        if (!step.differs(pending, current))
            continue;
        const int code = step.send(manager, key, pending);
        if (code != 0) {
            qDebug() << "advanced setting" << int(step.item) << "refused by" << key << "with" << code;
            step.keepLoaded(adopted, current);
            refused.append(step.item);
        }
    }
    // Storing and adopting wait until the loop is done, because each step has to be compared with
    // the record as it was before this call.
    store.setAdvancedSetting(adopted, key);
    current = adopted;
    return refused;
}

int AdvancedDeviceSettings::setAverageMode(int mode)
{
    return manager.setAverageMode(key, uint8_t(mode));
}

// Takes the device's mode, not the combo index: index 3 belongs to mode 4, as binningIndex shows.
int AdvancedDeviceSettings::setPixelBinningMode(uint16_t mode)
{
    return manager.setPixelBinningMode(key, mode);
}

int AdvancedDeviceSettings::setTimeBinningMode(uint16_t mode)
{
    return manager.setTimeBinningMode(key, mode);
}

bool AdvancedDeviceSettings::offersUpperBalanceGains() const
{
    QString sensor;
    manager.getSensorName(key, sensor);
    return sensor == QLatin1String("KM7085");
}

int AdvancedDeviceSettings::readClock(QString *text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int code = manager.getDeviceRTCtime(key, &year, &month, &day, &hour, &minute, &second);
    // After a failed read *text keeps its old content. A null text is allowed when only the code
    // matters.
    if (code == 0 && text)
        *text = clockText(year, month, day, hour, minute, second);
    return code;
}

int AdvancedDeviceSettings::setClock(const QDateTime &local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    qDebug() << "Year:" << date.year() << "Month:" << date.month() << "Day:" << date.day() << "Hour:" << time.hour()
             << "Minute:" << time.minute();
    return manager.setDeviceRTCtime(key, date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                    time.second());
}

QString AdvancedDeviceSettings::clockText(int year, int month, int day, int hour, int minute, int second)
{
    const auto two = [](int v) { return QString("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(year) + "/" + two(month) + "/" + two(day) + QString(QChar(0x2014)) + two(hour) + ":"
         + two(minute) + "." + two(second);
}

bool AdvancedDeviceSettings::sameSettings(const SPECTRUM_ADVANCED_SETTING &a, const SPECTRUM_ADVANCED_SETTING &b)
{
    // The dark-noise mode has no entry in the step table. Without this test a change of it alone
    // would look like no change, and apply would return before storing it.
    if (a.op_autobasing != b.op_autobasing)
        return false;
    for (const ApplyStep &step : applySteps())
        if (step.differs(a, b))
            return false;
    return true;
}
