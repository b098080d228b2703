#pragma once

#include <QObject>
#include <QThread>
#include <QVector>

// Receives the finished spectra in the thread it lives in (the test's thread),
// connected through lambdas with the receiver as context.
class FrameReceiver : public QObject
{
public:
    struct Frame
    {
        QVector<double> x;
        QVector<double> dark;
        QVector<double> spectrum;
        int code = 0;
        QThread *thread = nullptr;
    };

    QVector<Frame> frames;
    int noDevice = 0;

    // First values of the frames with the code, in order of arrival.
    QVector<double> firstValues(int code) const;

    void onFrame(QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code);
    void onNoDevice() { ++noDevice; }
};
