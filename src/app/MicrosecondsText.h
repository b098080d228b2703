#pragma once

#include <QString>

// An integration time as a label: whole seconds "s", the milliseconds left "ms" and the
// microseconds left "us", each only when at least 1 (1500000 → "1s500ms", 0 → "").
QString formatMicroseconds(qint64 us);
