#pragma once

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"

// Both sides of the acquisition thread's neighbours in one object, for an
// owner (or a test fake) that is view and sink at once. The thread keeps the
// two apart: it reads the view and writes the sink.
class AcquisitionHost : public AcquisitionView, public AcquisitionSink
{
};
