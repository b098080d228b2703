/*
 * Keeps each delivered spectrum with the thread the call ran on, and lists first values by code,
 * -1.0 marking an empty spectrum.
 */
#include "FrameReceiver.h"

void FrameReceiver::onFrame(QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code)
{
    frames.append(Frame { x, dark, spectrum, code, QThread::currentThread() });
}

QVector<double> FrameReceiver::firstValues(int code) const
{
    QVector<double> values;
    for (const Frame &frame : frames)
        if (frame.code == code)
            values.append(frame.spectrum.value(0, -1.0));
    return values;
}
