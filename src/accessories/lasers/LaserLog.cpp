/*
 * Defines the laser log category, enabled from info level up.
 */
#include "accessories/lasers/LaserLog.h"

Q_LOGGING_CATEGORY(laserLog, "tarvex.lasers", QtInfoMsg)
