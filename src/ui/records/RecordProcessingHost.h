#pragma once

#include "processing/ProcessingSettings.h"

#include <QString>

// The automatic-processing settings and their panel, as the preprocessing and the import use them.
class RecordProcessingHost
{
public:
    virtual ~RecordProcessingHost();

    // The automatic-processing settings as their panel last announced them (the defaults while
    // there is no panel): the preprocessing and the import run with this value.
    virtual ProcessingSettings processingSettings() const = 0;
    // The preprocessing met an even Savitzky-Golay window and smoothed with this one instead: the
    // settings panel's λ field is to show it. Nothing without a panel.
    virtual void correctSmoothLambda(const QString &text);

    // The host used while none is installed: the default settings, no panel.
    static RecordProcessingHost *none();
};
