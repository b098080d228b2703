#pragma once

#include <QString>

// What the search panel needs of the processing panel: the settings a service search sends. The
// window implements it; tests give their own. The defaults are the panel's own defaults.
class SearchProcessingHost
{
public:
    virtual ~SearchProcessingHost() = default;

    // Automatic processing and baseline removal both ticked: the displayed spectra are free of baseline.
    virtual bool displayedBaselineFree() const { return false; }
    // The smoothing lambda and order as the processing panel shows them.
    virtual QString smoothLambdaText() const { return QStringLiteral("20"); }
    virtual QString smoothOrderText() const { return QStringLiteral("2"); }
};
