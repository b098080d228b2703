#pragma once

#include <QUuid>

class DataSource;
class DataSourcePanel;

// The record store and its panel as the device panel's measurement processing hands them each
// acquisition. Every member has a default that stands for "records absent": nothing stored.
class MeasurementRecordHost
{
public:
    virtual ~MeasurementRecordHost();

    virtual DataSource *recordStore() { return nullptr; }
    virtual DataSourcePanel *recordPanel() { return nullptr; }

    // The hook used while none is installed.
    static MeasurementRecordHost *none();
};
