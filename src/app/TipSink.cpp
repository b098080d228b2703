#include "TipSink.h"

TipSink::~TipSink() = default;
