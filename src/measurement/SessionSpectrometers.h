#pragma once

#include "measurement/DeviceAnswer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>

class SpectrometerModels;
struct SPECTROMETER_DEVICE_INFO;

// The spectrometers as the device session hands them to widgets and adapters: what they read of a
// device, and the writes they make to one, each answered with what the device said. A key with no
// device behind it (none open, or closed since) refuses every write: nothing was taken, so
// nothing may be shown as set. Each call reaches the SDK's registry as it stands at that call, so
// a registry started afresh (tests) is the one used.
class SessionSpectrometers
{
public:
    SessionSpectrometers() = default;
    SessionSpectrometers(const SessionSpectrometers &) = delete;
    SessionSpectrometers &operator=(const SessionSpectrometers &) = delete;

    // What a keyed operation answered, as a device answer: 0 taken, anything else refused (the
    // unknown key's -2 too).
    static DeviceAnswer answerOf(int code) { return code == 0 ? DeviceAnswer::accepted() : DeviceAnswer::refused(code); }

    // ---- reads ---------------------------------------------------------------------------------
    QStringList keys() const;
    // A copy of the key's record; a default record (kind none) for an unknown key.
    SPECTROMETER_DEVICE_INFO info(const QString &key) const;
    // The key names a device open now (of any kind), or a network device.
    bool isOpen(const QString &key) const;
    bool isNetwork(const QString &key) const;
    QString model(const QString &key) const;
    QString serialNumber(const QString &key) const;
    int pixelCount(const QString &key) const;
    // 0 and the axis; the device's error code (or -2) and out unchanged.
    int wavelengths(const QString &key, QVector<double> &out) const;
    // The time the device really integrates (whole slices in segmental modes).
    uint32_t effectiveIntegrationTimeUs(const QString &key) const;
    int minIntegrationTimeUs(const QString &key, int32_t *out) const;
    int temperature(const QString &key, float *celsius) const;
    double temperatureDrift(const QString &key) const;
    float laserWavelength(const QString &key) const;
    int stm32Version(const QString &key, char *text, int length) const;
    int fpgaVersion(const QString &key, char *text, int length) const;
    int readMemorySlot(const QString &key, int slot, uint8_t *buffer, int length) const;
    // The synchronised set of the spectrometers opened together: whether one was built, its keys
    // and the wavelength ranges of its devices in its order (both empty while none was built).
    bool hasSynchronisedSet() const;
    QStringList synchronisedKeys() const;
    QList<QVector<double>> synchronisedRanges() const;
    // The joins between the set's spectrometers in one spliced spectrum evened out (left as it is
    // while no set was built).
    void spliceSynchronised(QVector<double> &spectrum) const;

    // ---- writes, each answered ----------------------------------------------------------------
    // The stored integration time goes to the device again (a time already set is taken).
    DeviceAnswer setIntegrationTime(const QString &key, uint32_t us);
    DeviceAnswer setBoxcar(const QString &key, int width);
    // Hardware averaging (a count already set is taken).
    DeviceAnswer setHardAverage(const QString &key, int count);
    DeviceAnswer setSoftAverage(const QString &key, int count);
    DeviceAnswer setPin(const QString &key, int pin, int level);
    DeviceAnswer setLed(const QString &key, uint8_t state, uint16_t brightness);
    DeviceAnswer setAutoDarkSubtraction(const QString &key, uint8_t status);
    // Refused when the device carries no coefficients to correct with.
    DeviceAnswer setNonlinearCorrection(const QString &key, bool on);
    DeviceAnswer clearFrameNumbers(const QString &key);
    DeviceAnswer setTriggerMode(const QString &key, int mode);
    DeviceAnswer setExternalTriggerInDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs);
    DeviceAnswer setExternalTriggerOutDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs);
    DeviceAnswer cancelExternalTrigger(const QString &key);
    DeviceAnswer setTemperatureDrift(const QString &key, double drift);
    // The dark level per pixel the reads take off (slope and offset per millisecond), or none.
    DeviceAnswer setDarkModel(const QString &key, const QVector<double> &slope, const QVector<double> &offset);
    DeviceAnswer clearDarkModel(const QString &key);
    // Stray-light correction of every read, a setting of the program alone.
    void setStrayLightCorrection(bool on);

    // ---- opening and closing --------------------------------------------------------------------
    // The SDK index of the network device at ip::port.
    int addNetworkDevice(const char *model, const char *ip, int port);
    // The SDK's code, and the keys of the device that opened.
    int open(int index, QStringList &keys);
    // The code of an open says the device did not answer in time (rather than refused).
    static bool isOpenTimeout(int code);
    DeviceAnswer close(const QString &key);
    // Closes every device of a kind (a spectrometer kind).
    DeviceAnswer closeAll(int kind);
    // Builds the synchronised set again over the splice points.
    void rebuildSynchronisedSet(const QVector<double> &splicePoints);
    // Reads the stray-light and correction data of every key in the background.
    void readCorrectionData();

    // ---- the serial spectrometer ----------------------------------------------------------------
    // Opens the serial spectrometer on a port; false when it could not be opened.
    bool openSerial(const QString &port, int baudRate);
    void closeSerial();
    // Reads up to length bytes of the open serial spectrometer's information into text.
    void serialInformation(char *text, int length) const;

    // The device models that drive a spectrometer through a sequence of their own (TEC modules,
    // pins, calibration sweeps, memory-slot groups, parameter pages, advanced settings, the area
    // scan).
    SpectrometerModels models() const;
};
