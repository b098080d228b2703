#pragma once

// The window's Raman x-axis calibration: the last spectrum of the chosen Raman standard
// against its table, the result told to the operator. The window implements it.
class CalibrationCommand
{
public:
    virtual ~CalibrationCommand() = default;
    virtual void calibration() = 0;
};
