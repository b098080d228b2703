#pragma once

#include <QLoggingCategory>

// The laser links' diagnostics (ports tried, handles reopened, ports that fail to open): quiet
// unless asked for (QT_LOGGING_RULES="tarvex.lasers.debug=true").
Q_DECLARE_LOGGING_CATEGORY(laserLog)
