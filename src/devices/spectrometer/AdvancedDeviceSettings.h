#pragma once

#include "app/SpectrumAdvancedSetting.h"

#include <QString>
#include <QVector>

#include <cstdint>

class ConfigManager;
class QDateTime;
class SpectrometerManager;

// The advanced settings of one spectrometer as the advanced-settings dialog edits
// them: the record the device and the device's "advanced" settings are known to
// hold, how it is read (from the settings alone, or from the device as well), and
// how an edited record reaches the device. The dialog owns the edited copy; this
// class owns the loaded one.
class AdvancedDeviceSettings
{
public:
    // What apply sends, one device call each, in the order they are sent. The
    // serial port and its baud rate go out together, and so do the four values of
    // the pixel masking and the four of the odd/even correction.
    enum Item {
        BoxcarMode,
        StretchMode,
        AdjacentCellCalibration,
        HardwareSubDarkLevel,
        AnalogGain,
        BalanceGain,
        SerialType,
        SerialPortBaudrate,
        GraceLaserEnable,
        GraceLaserClock,
        LowpassFilter,
        FloatData,
        PixelOcclusion,
        OddEvenAdjust,
    };

    // What a load from the device reads beside the record: the averaging mode
    // (0 sliding, 1 resampling, -1 neither) and the binning combo indices.
    struct DeviceModes
    {
        int averageMode = -1;
        int pixelBinningIndex = 0;
        int timeBinningIndex = 0;
    };

    AdvancedDeviceSettings(SpectrometerManager &manager, ConfigManager &store, const QString &deviceKey);

    const QString &deviceKey() const { return key; }
    const SPECTRUM_ADVANCED_SETTING &loaded() const { return current; }
    const DeviceModes &deviceModes() const { return modes; }

    // Reads the stored fields into the loaded record (the flags that are never
    // stored are cleared); unless storedOnly, then asks the device for everything
    // it reports. Answers true when the device's smoothing, stretch or dark-noise
    // mode differed from the loaded one: the owner announces the record then.
    bool load(bool storedOnly);

    // Sends each field in which pending differs from the loaded record, in the
    // order of Item (the dark-noise mode is only stored: the program does that
    // work), stores the result and makes it the loaded record. A field the device
    // refuses keeps its loaded value, so it is neither stored nor forgotten: the
    // next apply sends it again. Answers the refused items; with no difference at
    // all nothing is sent and nothing is written.
    QVector<Item> apply(const SPECTRUM_ADVANCED_SETTING &pending);

    // The changes that reach the device at once; each answers the device's code.
    int setAverageMode(int mode);
    int setPixelBinningMode(uint16_t mode);
    int setTimeBinningMode(uint16_t mode);

    // Whether the upper two internal gains exist (only the KM7085 sensor has them).
    bool offersUpperBalanceGains() const;

    // The device clock as "2024/03/05—09:07.02" in *text; answers the device's code.
    int readClock(QString *text);
    // Sets the device clock to the given local time; answers the device's code.
    int setClock(const QDateTime &local);
    static QString clockText(int year, int month, int day, int hour, int minute, int second);

    static bool sameSettings(const SPECTRUM_ADVANCED_SETTING &a, const SPECTRUM_ADVANCED_SETTING &b);

private:
    SpectrometerManager &manager;
    ConfigManager &store;
    QString key;
    SPECTRUM_ADVANCED_SETTING current;
    DeviceModes modes;
};
