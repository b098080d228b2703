/*
 * Defines the interface's virtual destructor out of line, so implementers can be deleted through a
 * TipSink pointer.
 */
#include "app/TipSink.h"

TipSink::~TipSink() = default;
