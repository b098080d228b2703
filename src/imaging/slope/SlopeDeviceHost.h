#pragma once

#include <QVector>

// What the slope measurement needs of the device panel: its acquisition settings, the xenon
// lamp's flashes and trigger, and the concentration mode's references. The window implements it;
// tests give their own.
class SlopeDeviceHost
{
public:
    virtual ~SlopeDeviceHost() = default;

    virtual void setIntegrationTimeUs(qint64 us) = 0;
    virtual qint64 integrationTimeUs() const = 0;
    virtual int averageCount() const = 0;
    virtual void setAverageCount(int count) = 0;
    virtual void setXenonFlashCount(int count) = 0;
    virtual int xenonFlashCount() const = 0;
    // The xenon check box: on while the lamp flashes with each acquisition.
    virtual bool xenonChecked() const = 0;
    // The xenon check box and the xenon trigger mode together.
    virtual void setXenonTrigger(bool on) = 0;
    // The xenon check box alone.
    virtual void setXenonChecked(bool on) = 0;
    virtual void setNormalTrigger(bool on) = 0;
    // The concentration mode's dark and bright references.
    virtual void setConcentrationDark(const QVector<double> &intensities) = 0;
    virtual void setConcentrationBright(const QVector<double> &intensities) = 0;
    // The wavelength axis of the device in use; empty when none is known.
    virtual QVector<double> wavelengths() const { return {}; }
};
