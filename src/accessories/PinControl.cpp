#include "PinControl.h"

void PinControl::registerMetaTypes()
{
    qRegisterMetaType<PinControl::EIOType>("PinControl::EIOType");
}
