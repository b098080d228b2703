#pragma once

#include <QLoggingCategory>

// The log category of remote control ("tarvex.remote"): its per-frame debug lines
// can be switched off (QT_LOGGING_RULES="tarvex.remote.debug=false") without
// costing their formatting.
Q_DECLARE_LOGGING_CATEGORY(remoteLog)
