#pragma once

#include <QString>
#include <QVector>

// Which listed spectrometer Raman mode measures with. A Raman spectrometer starts at (or just
// short of) its laser line and reaches well into the Stokes side: a broad-band spectrometer that
// merely covers the line holds mostly anti-Stokes and visible light, every Raman line crowded into
// a small part of its axis, and the laser itself on its detector.

// One listed spectrometer: its wavelength range (nm) and the excitation it states (nm, 0: none).
struct RamanDeviceRange
{
    QString key;
    double firstNm = 0.0;
    double lastNm = 0.0;
    double excitationNm = 0.0;
};

// The Raman shift in cm⁻¹ of a wavelength under an excitation: 1e7/λ0 − 1e7/λ.
double ramanShiftOf(double nm, double excitationNm);

// At most this much anti-Stokes range and at least this much Stokes range (cm⁻¹) make a Raman
// spectrometer.
constexpr double MaxRamanAntiStokes = 300.0;
constexpr double MinRamanStokes = 1000.0;
bool suitsRaman(const RamanDeviceRange &device);

struct RamanDeviceChoice
{
    // The spectrometer to measure with (the selected one when none suits better); -1: none listed.
    int index = -1;
    // Raman mode cannot be measured with it (no excitation, or no Stokes range at all).
    bool impossible = false;
    // What the operator is told on entering Raman mode: the spectrometer chosen instead of the
    // selected one, or why none can measure Raman; empty when the selected one is used as it is.
    QString notice;
};

// The selected spectrometer when it suits Raman; else the first listed one that does; else the
// selected one, told why it cannot measure Raman when its known range has no Stokes side or it
// states no excitation (a range not known is not judged).
RamanDeviceChoice chooseRamanDevice(const QVector<RamanDeviceRange> &devices, int selected);

// The view of a Raman-shift axis (in pixel order) that opens on the Stokes side: from 0 to the
// largest shift when the axis covers the laser line (the anti-Stokes part stays in the data, the
// view range reaches it); false when it does not cover the line.
bool stokesView(const QVector<double> &shifts, double *lower, double *upper);
