#pragma once

#include "plots3d/Visualize3DHost.h"

class DataSource;

// The window's side of the 3-D windows: the live record as the plot pages show it, and the
// fast-save and export folders of the settings.
class WindowVisualize3DHost : public Visualize3DHost
{
public:
    explicit WindowVisualize3DHost(DataSource *records) : records(records) {}

    bool latestSpectrum(QVector<double> &x, QVector<double> &y) const override;
    QString fastSavePath() const override;
    QString lastExportPath() const override;
    int shownXUnit() const override;

private:
    DataSource *records;
};
