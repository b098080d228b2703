#pragma once

/* The motion controller's auxiliary library: position and speed reads. */

#include "platform/zmotion/zmotion.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t ZAux_Spec_UnSetCardHandle(uint16_t card);
/* Demand position, measured position and current speed of an axis; non-zero = error. */
int32_t ZAux_GetDpos(ZMC_HANDLE handle, int axis, float *value);
int32_t ZAux_GetMpos(ZMC_HANDLE handle, int axis, float *value);
int32_t ZAux_GetCurSpeed(ZMC_HANDLE handle, int axis, float *value);

#ifdef __cplusplus
}
#endif
