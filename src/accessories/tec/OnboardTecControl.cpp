/*
 * Reads and writes the cooler of one spectrometer, choosing in each call between the onboard
 * functions and the single-controller functions by tecType. The row count found by checkModules is
 * the kind of count readTemperatures needs to size its lists. The pauses between device steps
 * process events, so other handlers can run in the middle of a read or a write. The two text
 * parsers at the end touch no device.
 */
#include "accessories/tec/OnboardTecControl.h"

#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {
constexpr int kTargetPauseMs = 500;
constexpr int kSwitchPauseMs = 1000;
}

OnboardTecCheck OnboardTecControl::checkModules() const
{
    OnboardTecCheck check;
    if (tecType == TEC_TYPE_ONBOARD) {
        check.count = devices.getTECModuleCount_COB(key);
        if (check.count > 0) {
            QString version;
            if (devices.getTECVersion_COB(key, version) == 0)
                check.version = version;
        }
    } else {
        double unused = 0.0;
        // No count is asked for here: one successful temperature read stands for one row, and the
        // value itself is thrown away.
        check.count = devices.readTECTemperature(key, &unused) == 0 ? 1 : 0;
    }
    return check;
}

OnboardTecReadings OnboardTecControl::readTemperatures(int count, bool withTargets) const
{
    OnboardTecReadings readings;
    readings.withTargets = withTargets;
    const int n = std::max(count, 0);
    readings.currents.fill(0.0, n);
    readings.targets.fill(0.0, n);
    readings.switches.fill(0, n);
    // Returning here also protects the controller branch, which writes straight to element 0 of
    // the lists.
    if (n == 0)
        return readings;

    if (tecType == TEC_TYPE_ONBOARD) {
        devices.getTECTemperature_COB(key, readings.currents);
        if (withTargets) {
            waitProcessingEvents(FixedWaits::ms(kTargetPauseMs));
            QVector<int16_t> targets(n, 0);
            QVector<uint8_t> flags(n, 0);
            devices.getTECTargetTemperatures_COB(key, targets, flags);
            // The list was handed out to be filled, so its size is taken afresh: 3 values for n =
            // 5 leave rows 3 and 4 at 0.
            for (int i = 0; i < std::min(int(targets.size()), n); ++i)
                readings.targets[i] = targets[i];
            // The device keeps one enable byte for the whole board; the flag
            // bytes read beside the targets are overwritten by it.
            uint8_t enabled = 0;
            devices.getTECEnable_COB(key, &enabled);
            readings.switches.fill(enabled, n);
        }
    } else {
        devices.readTECTemperature(key, &readings.currents[0]);
        if (withTargets) {
            waitProcessingEvents(FixedWaits::ms(kTargetPauseMs));
            devices.readTECSetPoint(key, &readings.targets[0]);
        }
    }
    return readings;
}

QString OnboardTecControl::writeSettings(const QVector<int16_t> &targets, const QVector<uint8_t> &switches,
                                         const std::function<void(const QString &)> &failed) const
{
    QString message;
    // Appends rather than replaces, so when both onboard steps fail the second callback receives
    // both texts; the leading space of the switch text separates them.
    const auto fail = [&](const char *text) {
        message += QCoreApplication::translate("TECSettingsWidget", text);
        if (failed)
            failed(message);
    };
    if (tecType == TEC_TYPE_ONBOARD) {
        if (devices.setTECTargetTemperatures_COB(key, targets) != 0)
            fail(QT_TRANSLATE_NOOP("TECSettingsWidget", "设置目标温度失败"));
        // A failed target write does not end the sequence: the pause still runs and the switches
        // are still sent.
        waitProcessingEvents(FixedWaits::ms(kSwitchPauseMs));
        if (devices.setTECEnable_COB(key, switches) != 0)
            fail(QT_TRANSLATE_NOOP("TECSettingsWidget", " 设置开关失败"));
    } else if (!targets.isEmpty()) {
        // An empty target list never gets here; it sends nothing and returns the same empty
        // message as a success.
        if (devices.setTECTemperatureSetPoint(key, double(targets[0])) != 0)
            fail(QT_TRANSLATE_NOOP("TECSettingsWidget", "设置目标温度失败"));
    }
    return message;
}

bool OnboardTecControl::parseTarget(const QString &text, int16_t *target)
{
    bool ok = false;
    // Fractions and values outside 16 bits fail the conversion, so "12.5" and "40000" are refused
    // and *target keeps its old value.
    const short value = text.toShort(&ok, 10);
    if (ok && target)
        *target = int16_t(value);
    return ok;
}

int16_t OnboardTecControl::targetFromText(const QString &text)
{
    bool ok = false;
    // Text such as "inf" or "nan" can convert successfully, hence the separate finite check.
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // Beyond 16 bits the integer part does not fit; the limits refuse such a target anyway.
    const double whole = std::trunc(value);
    // Clamping must come before the cast, because converting a double that does not fit is
    // undefined: "40000.7" gives 32767 and "-40000" gives -32768, while "-3.9" passes and becomes
    // -3.
    if (whole < std::numeric_limits<int16_t>::min() || whole > std::numeric_limits<int16_t>::max())
        return whole < 0 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int16_t>::max();
    return int16_t(whole);
}
