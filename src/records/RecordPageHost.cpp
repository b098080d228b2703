#include "RecordPageHost.h"

RecordPageHost::~RecordPageHost() = default;

#include "PeakMarkingControls.h"

PeakMarkingControls::~PeakMarkingControls() = default;

#include "ConfigManager.h"

bool RecordPageHost::exportClip(double *start, double *end) const
{
    return ConfigManager::getInstance()->getXAxisClip(start, end);
}
