#pragma once

#include <QString>
#include <QVector>

// The device panel's values the record page reads or hands on.
class RecordDeviceHost
{
public:
    virtual ~RecordDeviceHost();

    // The file the device panel saves acquisitions into, chosen on the record page.
    virtual void setSaveFileName(const QString &fileName) = 0;
    // The device panel's "中心波长(nm):" text (empty while there is no device panel).
    virtual QString centreWavelengthText() const = 0;
    // The ambient background the Raman measurement subtracts from every later spectrum of its
    // length; null while there is no device panel to keep it.
    virtual QVector<double> *ambientBackground();
};
