/*
 * Defines the logging category shared by the remote control code.
 */
#include "remote/RemoteLog.h"

Q_LOGGING_CATEGORY(remoteLog, "tarvex.remote")
