#include "RecordPageHost.h"

RecordPageHost::~RecordPageHost() = default;
