/*
 * Turns millimetre moves into absolute pulse targets for a Modbus drive whose axes are slaves on
 * one line. The constructor connects and reads the scale; a move or stop then reads the slave's
 * position and writes a target derived from it. 32-bit values travel as two registers, high word
 * first. The selected slave is state of the shared context, so it has to be set under the same
 * lock as the transfer that depends on it.
 */
#include "imaging/stage/PHSDMotor.h"

#include "app/FixedWaits.h"
#include "app/WaitProcessingEvents.h"
#include "platform/serialport/SerialPort.h"

#include <QDebug>
#include <QMutexLocker>

#include <modbus.h>

#include <cerrno>
#include <cmath>

// A failed connect keeps the context allocated but leaves connected false, so methods that need
// the line test connected, while the destructor frees the context in both cases.
PHSDMotor::PHSDMotor(const char *device, int baud, QObject *parent)
    : QThread(parent)
{
    context = modbus_new_rtu(device, baud, 'E', 8, 1);
    if (!context)
        return;
    // The line-mode request (RS-232/RS-485) is not made: the drive needs no
    // particular mode, and on Linux it would reconfigure an RS-485-capable port.
    if (modbus_connect(context) != 0) {
        qDebug() << "modbus connect failed:" << modbus_strerror(errno);
        connected = false;
        return;
    }
    connected = true;
    claimedLine = QString::fromLocal8Bit(device);
    SerialPort::claimPort(claimedLine);
    QMutexLocker locker(&mutex);
    modbus_set_slave(context, 1);
    modbus_set_response_timeout(context, 1, 0);
    modbus_read_registers(context, RegScaleFactor, 1, &scaleFactor);
    QThread::msleep(1);
    uint16_t words[2] = {0, 0};
    modbus_read_registers(context, RegScaleNumerator, 2, words);
    scaleNumerator = (quint32(words[0]) << 16) | words[1];
    QThread::msleep(1);
    words[0] = words[1] = 0;
    modbus_read_registers(context, RegScaleDenominator, 2, words);
    scaleDenominator = (quint32(words[0]) << 16) | words[1];
    // A denominator of zero, which a failed read also gives, keeps the default pulsesPerMm.
    // Example: 50 * 76800 / 384 = 10000 pulses per millimetre.
    if (scaleDenominator != 0)
        pulsesPerMm = quint32(quint32(scaleFactor) * scaleNumerator) / scaleDenominator;
}

PHSDMotor::~PHSDMotor()
{
    if (context) {
        modbus_close(context);
        modbus_free(context);
    }
    if (!claimedLine.isEmpty())
        SerialPort::releasePort(claimedLine);
}

int PHSDMotor::pulsesFor(quint32 perMm, float mm)
{
    const float exact = float(perMm) * mm;
    const double rounded = std::floor(double(exact) + 0.5);
    // Converting an out-of-range double to int is undefined, so the result is clamped to the int
    // limits first.
    if (rounded > 2147483647.0)
        return 2147483647;
    if (rounded < -2147483648.0)
        return -2147483647 - 1;
    return int(rounded);
}

void PHSDMotor::selectSlave(quint8 slave)
{
    QMutexLocker locker(&mutex);
    modbus_set_slave(context, slave);
}

bool PHSDMotor::readPosition(int *position)
{
    if (!context)
        return false;
    uint16_t words[2] = {0, 0};
    int got;
    {
        QMutexLocker locker(&mutex);
        got = modbus_read_registers(context, RegPosition, 2, words);
    }
    // The joined words are read as two's complement: 0xFFFF and 0xFFFE give -2.
    const qint32 value = qint32((quint32(words[0]) << 16) | words[1]);
    if (position)
        *position = got == 2 ? value : 0;
    return got == 2;
}

int PHSDMotor::readPosition()
{
    if (!context)
        return 1;
    int position = 0;
    readPosition(&position);
    return position;
}

bool PHSDMotor::positionOf(quint8 slave, int *position)
{
    if (!connected)
        return false;
    return readSlavePosition(slave, position);
}

// Selects and reads under one lock, so no other thread can switch the slave in between. It does
// not test the context; callers check connected first.
bool PHSDMotor::readSlavePosition(quint8 slave, int *position)
{
    uint16_t words[2] = {0, 0};
    int got;
    {
        QMutexLocker locker(&mutex);
        modbus_set_slave(context, slave);
        got = modbus_read_registers(context, RegPosition, 2, words);
    }
    *position = got == 2 ? qint32((quint32(words[0]) << 16) | words[1]) : 0;
    return got == 2;
}

// Takes no slave: the commands go to the one selected on the context. The lock is released during
// both waits, so other transfers are not held up for seconds.
int PHSDMotor::home()
{
    if (!connected)
        return NotConnected;
    {
        QMutexLocker locker(&mutex);
        modbus_write_register(context, RegCommand, 32);
    }
    waitProcessingEvents(FixedWaits::ms(5000));
    {
        QMutexLocker locker(&mutex);
        modbus_write_register(context, RegCommand, 1024);
    }
    waitProcessingEvents(FixedWaits::ms(2000));
    return Done;
}

int PHSDMotor::moveByDistance(quint8 slave, float mm, bool forward)
{
    const int n = pulsesFor(pulsesPerMm, mm);
    if (!connected)
        return NotConnected;
    selectSlave(slave);
    QThread::msleep(20);
    int p = 0;
    if (!readSlavePosition(slave, &p)) {
        // Moving to 0 ± n instead would send the axis far from where the operator meant.
        qDebug() << "drive position unreadable, move refused, slave" << slave;
        return PositionUnreadable;
    }
    // With p = 1000 and n = 5000, forward gives 6000 and backward -4000, sent as 0xFFFF and
    // 0xF060. The 64-bit sum cannot overflow.
    const qint64 target = forward ? qint64(p) + n : qint64(p) - n;
    const quint32 word = quint32(qint32(target));
    uint16_t words[2] = {uint16_t(word >> 16), uint16_t(word & 0xFFFF)};
    // Locked only after the position read, because that read takes this non-recursive mutex
    // itself.
    QMutexLocker locker(&mutex);
    QThread::msleep(20);
    // Another thread may have selected another slave since: select again under the lock.
    modbus_set_slave(context, slave);
    modbus_write_registers(context, RegTarget, 2, words);
    return Done;
}

int PHSDMotor::stopAt(quint8 slave)
{
    if (!connected)
        return NotConnected;
    int p = 0;
    if (!positionOf(slave, &p))
        return PositionUnreadable;
    const quint32 word = quint32(p);
    uint16_t words[2] = {uint16_t(word >> 16), uint16_t(word & 0xFFFF)};
    QMutexLocker locker(&mutex);
    modbus_set_slave(context, slave);
    modbus_write_registers(context, RegTarget, 2, words);
    return Done;
}
