#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

typedef struct _modbus modbus_t;

// The second-generation motor drive: one Modbus RTU drive on a serial device
// (115200 baud, even parity, 8 data bits, 1 stop bit) through libmodbus; the
// slave address selects the axis (X 1, Y 2, Z 3). Every transfer and every
// change of the selected slave happens under one mutex. The thread is never
// started: the drive is called on its caller's thread.
class PHSDMotor : public QThread
{
    Q_OBJECT
public:
    enum Register { RegCommand = 0, RegScaleNumerator = 40, RegScaleDenominator = 42, RegPosition = 44,
                    RegTarget = 46, RegScaleFactor = 80 };
    enum Result { Done = 0, NotConnected = 1, PositionUnreadable = 2 };

    PHSDMotor(const char *device, int baud, QObject *parent = nullptr);
    ~PHSDMotor() override;

    // The position of the selected slave in pulses; 1 without a context, 0 when the read fails.
    int readPosition();
    // The same, telling a failed read apart.
    bool readPosition(int *position);
    // Homing: command 32, 5 s, command 1024, 2 s. 0, or 1 when not connected.
    int home();
    // Relative move of one slave by millimetres: 0 done, 1 not connected, 2 when the
    // position read failed (nothing is written then).
    int moveByDistance(quint8 slave, float mm, bool forward);
    // Reads the position of the slave and writes it as the target: the drive stops
    // where it is. 0 done, 1 not connected, 2 position unreadable.
    int stopAt(quint8 slave);
    // Position of one slave, selecting it first; false when the read fails.
    bool positionOf(quint8 slave, int *position);

    // Pulses for a distance: pulsesPerMm × mm in single precision, rounded to
    // nearest with halves up (2.5 -> 3, -2.5 -> -2).
    static int pulsesFor(quint32 pulsesPerMm, float mm);

    bool connected = false;
    quint16 scaleFactor = 50;
    quint32 scaleNumerator = 76800;
    quint32 scaleDenominator = 384;
    quint32 pulsesPerMm = 10000;

private:
    void selectSlave(quint8 slave);
    bool readSlavePosition(quint8 slave, int *position);

    modbus_t *context = nullptr;
    // The serial line the drive holds while connected, claimed so no laser scan probes it.
    QString claimedLine;
    QMutex mutex;
};
