/*
 * Defines the shared selector; being atomic, it can be read and set across threads without a lock.
 */
#include "NormalizationType.h"

std::atomic<int> NormalizationType{5};
