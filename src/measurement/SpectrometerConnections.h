#pragma once

#include "measurement/DeviceAnswer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The spectrometers opened and closed, the synchronised set of those opened together, and the
// serial spectrometer. Each call reaches the SDK's registry as it stands at that call.
class SpectrometerConnections
{
public:
    SpectrometerConnections() = default;
    SpectrometerConnections(const SpectrometerConnections &) = delete;
    SpectrometerConnections &operator=(const SpectrometerConnections &) = delete;

    // The SDK index of the network device at ip::port.
    int addNetworkDevice(const char *model, const char *ip, int port);
    // The SDK's code, and the keys of the device that opened.
    int open(int index, QStringList &keys);
    // The code of an open says the device did not answer in time (rather than refused).
    static bool isOpenTimeout(int code);
    DeviceAnswer close(const QString &key);
    // Closes every device of a kind (a spectrometer kind).
    DeviceAnswer closeAll(int kind);
    // Reads the stray-light and correction data of every key in the background.
    void readCorrectionData();

    // The synchronised set of the spectrometers opened together: whether one was built, its keys
    // and the wavelength ranges of its devices in its order (both empty while none was built).
    bool hasSynchronisedSet() const;
    QStringList synchronisedKeys() const;
    QList<QVector<double>> synchronisedRanges() const;
    // The joins between the set's spectrometers in one spliced spectrum evened out (left as it is
    // while no set was built).
    void spliceSynchronised(QVector<double> &spectrum) const;
    // Builds the synchronised set again over the splice points.
    void rebuildSynchronisedSet(const QVector<double> &splicePoints);

    // Opens the serial spectrometer on a port; false when it could not be opened.
    bool openSerial(const QString &port, int baudRate);
    void closeSerial();
    // Reads up to length bytes of the open serial spectrometer's information into text.
    void serialInformation(char *text, int length) const;
};
