/*
 * Picks the spectrometer that Raman mode measures with and decides how the Raman-shift axis opens.
 * The selected device wins when its range passes the shift limits. Otherwise the list is scanned
 * in order for one that passes, and failing that the selected one is kept and may be marked
 * impossible. A range is judged by turning its two end wavelengths into shifts under that device's
 * own excitation, and nothing is remembered between calls.
 */
#include "measurement/RamanDeviceChoice.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
QString ramanText(const char *source)
{
    return QCoreApplication::translate("DevicePanel", source);
}

QString wholeNumber(double v)
{
    return QString::number(v, 'f', 0);
}
} // namespace

double ramanShiftOf(double nm, double excitationNm)
{
    // With 785 nm excitation, 900 nm gives 12738.9 - 11111.1, about 1628 cm⁻¹; a wavelength below
    // the excitation gives a negative shift. Neither argument may be zero.
    return 1e7 / excitationNm - 1e7 / nm;
}

bool suitsRaman(const RamanDeviceRange &device)
{
    // The negated comparisons also refuse a NaN excitation or start, and they keep zero out of the
    // divisions below.
    if (!(device.excitationNm > 0.0) || !(device.firstNm > 0.0) || device.lastNm <= device.firstNm)
        return false;
    return ramanShiftOf(device.firstNm, device.excitationNm) >= -MaxRamanAntiStokes
           && ramanShiftOf(device.lastNm, device.excitationNm) >= MinRamanStokes;
}

RamanDeviceChoice chooseRamanDevice(const QVector<RamanDeviceRange> &devices, int selected)
{
    RamanDeviceChoice choice;
    if (devices.isEmpty())
        return choice;
    if (selected < 0 || selected >= devices.size())
        selected = 0;
    choice.index = selected;
    const RamanDeviceRange &own = devices[selected];
    if (suitsRaman(own))
        return choice;
    for (int i = 0; i < devices.size(); ++i) {
        if (i == selected || !suitsRaman(devices[i]))
            continue;
        const RamanDeviceRange &d = devices[i];
        choice.index = i;
        choice.notice = ramanText("拉曼模式使用光谱仪 %1（拉曼位移 %2 至 %3 cm⁻¹）；%4 的范围 %5 至 %6 nm 不是拉曼光谱仪的范围")
                            .arg(d.key, wholeNumber(ramanShiftOf(d.firstNm, d.excitationNm)),
                                 wholeNumber(ramanShiftOf(d.lastNm, d.excitationNm)), own.key, wholeNumber(own.firstNm),
                                 wholeNumber(own.lastNm));
        return choice;
    }
    // None suits better: the selected one is used when it reaches the Stokes side at all. A
    // spectrometer whose range is not known is not judged.
    if (!(own.firstNm > 0.0) || own.lastNm <= own.firstNm)
        return choice;
    if (!(own.excitationNm > 0.0)) {
        choice.impossible = true;
        choice.notice = ramanText("光谱仪 %1 无法测量拉曼光谱：未给出激发波长").arg(own.key);
    } else if (!(own.lastNm > own.excitationNm)) {
        choice.impossible = true;
        choice.notice = ramanText("光谱仪 %1 无法测量拉曼光谱：其范围 %2 至 %3 nm 不含激发波长 %4 nm 以上的斯托克斯区")
                            .arg(own.key, wholeNumber(own.firstNm), wholeNumber(own.lastNm), wholeNumber(own.excitationNm));
    }
    return choice;
}

bool stokesView(const QVector<double> &shifts, double *lower, double *upper)
{
    if (shifts.size() < 2)
        return false;
    const auto range = std::minmax_element(shifts.constBegin(), shifts.constEnd());
    // Both ends must lie strictly beyond zero: an axis from -200 to 0 returns false, and lower and
    // upper then stay unwritten.
    if (!(*range.first < 0.0 && *range.second > 0.0))
        return false;
    *lower = 0.0;
    *upper = *range.second;
    return true;
}
