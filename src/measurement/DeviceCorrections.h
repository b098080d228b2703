#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// The corrections the frames of a spectrometer are measured with, kept per device below the
// widgets: the per-pixel wavelength offsets the Raman axes take ("std.txt" of the program
// folder, every device's until one of its own is set) and the ambient background taken off
// Raman spectra. Frames read them as values: nothing a frame does changes them, so a frame of
// another device (another pixel count) leaves every device's own offsets as they were.
class DeviceCorrections
{
public:
    // The offsets of every spectrometer without offsets of its own (empty: none).
    void setWavelengthOffsets(const QVector<double> &offsets);
    // This spectrometer's own offsets, in place of the shared ones.
    void setWavelengthOffsets(const QString &device, const QVector<double> &offsets);
    // The offsets a frame of this spectrometer is measured with: its own, else the shared ones.
    QVector<double> wavelengthOffsets(const QString &device) const;
    // Every device's offsets dropped (a new calibration makes them stale).
    void forgetWavelengthOffsets();

    // The ambient background the record page keeps from a record's "off_dark" spectrum; a Raman
    // frame of its length has it taken off (empty: nothing). The record page writes it through
    // this store.
    const QVector<double> &ambientBackground() const { return ambient; }
    QVector<double> *ambientBackgroundStore() { return &ambient; }

private:
    QVector<double> shared;
    QHash<QString, QVector<double>> own;
    QVector<double> ambient;
};
