#include "RecordPageHost.h"

RecordPageHost::~RecordPageHost() = default;

#include "PeakMarkingControls.h"

PeakMarkingControls::~PeakMarkingControls() = default;
