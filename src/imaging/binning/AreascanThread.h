#pragma once

#include <QString>
#include <QThread>
#include <QVector>

#include <cstdint>

class SpectrometerManager;

// Reads an area sensor column by column on its own thread: switches the spectrometer into
// area mode, applies the acquisition settings, reads the 64 column spectra and switches the
// area mode off again whatever happened during the columns.
class AreascanThread : public QThread
{
    Q_OBJECT
public:
    // devices: the spectrometers the device session hands out.
    AreascanThread(SpectrometerManager &devices, const QString &deviceKey, int32_t integrationTimeUs, int averageCount,
                   int boxcarWidth, QObject *parent = nullptr);

signals:
    void frame(uint column, QVector<double> wavelengths, QVector<double> intensities);
    void CollectError(QString text);

protected:
    void run() override;

private:
    SpectrometerManager &devices;
    // One byte of answer to the area-mode request; 0 when nothing arrives.
    uint8_t requestAreaMode(bool on);

    QString deviceKey;
    int32_t integrationTimeUs;
    int averageCount;
    int boxcarWidth;
};
