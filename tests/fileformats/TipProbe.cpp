#include "TipProbe.h"
