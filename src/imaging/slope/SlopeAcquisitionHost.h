#pragma once

// What the slope measurement needs of the window's acquisitions: one spectrum taken, whether one
// is still under way, and a wait for it. The window implements it; tests give their own.
class SlopeAcquisitionHost
{
public:
    virtual ~SlopeAcquisitionHost() = default;

    virtual void singleCollect() = 0;
    // An acquisition has been started and its record is not stored yet.
    virtual bool acquisitionRunning() const = 0;
    // A pause that keeps the events moving.
    virtual void pause(int ms) = 0;
};
