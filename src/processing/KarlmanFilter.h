#pragma once

#include <QObject>
#include <QPair>
#include <QVector>

// Per-pixel scalar Kalman filter over successive frames: each intensity is a
// random walk with process noise Q and measurement noise R. The measurement
// pipeline owns the live one and hands it to whoever tunes or clears it; used
// on the GUI thread only.
class KarlmanFilter : public QObject
{
    Q_OBJECT
public:
    explicit KarlmanFilter(QObject *parent = nullptr) : QObject(parent) {}

    // A filter of its own for code that has no pipeline to ask, made on first use and
    // never deleted; the live spectra go through their pipeline's filter instead.
    static KarlmanFilter *instance();
    // Drops that instance so the next instance() makes a fresh one (tests).
    static void resetInstance();

    // Filters the frame in place and returns a copy of it. A frame whose length
    // differs from the state (the first one, the first after reset) starts the
    // state at (z, P = 0) and passes unchanged. Otherwise, per pixel:
    //   g = (P + Q) / (P + Q + R), x += g (z - x), P = (1 - g)(P + Q).
    // With P + Q + R = 0 the gain is 1 (the new value is taken).
    QVector<double> update(QVector<double> &spectrum);
    // Empties the state; Q and R stay.
    void reset();

    double Q = 0.01;
    double R = 0.01;

private:
    QVector<QPair<double, double>> state; // (estimate x, covariance P) per pixel
};
