#pragma once

/* The microscope camera's SDK, as the program uses it: enumeration, open and
 * close, pull mode with a frame callback, exposure, white balance, hue,
 * brightness and contrast. This build links our simulated camera; the
 * vendor's library with the same calls can replace it at link time.
 * Results: negative = failure. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t HRESULT_TOUPCAM;
typedef struct ToupcamT *HToupcam;

#define TOUPCAM_MAX 16
#define TOUPCAM_EVENT_EXPOSURE 0x0001
#define TOUPCAM_EVENT_TEMPTINT 0x0002
#define TOUPCAM_EVENT_IMAGE 0x0004

typedef struct {
    const char *name;
    uint64_t flag;
    unsigned maxspeed;
    unsigned preview;
    unsigned still;
} ToupcamModelV2;

typedef struct {
    char displayname[64];
    char id[64];
    const ToupcamModelV2 *model;
} ToupcamDeviceV2;

typedef struct {
    unsigned width;
    unsigned height;
    unsigned flag;
    unsigned seq;
    unsigned long long timestamp;
} ToupcamFrameInfoV2;

typedef void (*PTOUPCAM_EVENT_CALLBACK)(unsigned nEvent, void *ctxEvent);
typedef void (*PITOUPCAM_TEMPTINT_CALLBACK)(const int nTemp, const int nTint, void *ctxTT);
typedef void (*PITOUPCAM_WHITEBALANCE_CALLBACK)(const int aGain[3], void *ctxWB);

/* Fills up to TOUPCAM_MAX records; returns how many cameras there are. */
unsigned Toupcam_EnumV2(ToupcamDeviceV2 arr[TOUPCAM_MAX]);
/* Opens the camera of that id; null when there is none. */
HToupcam Toupcam_Open(const char *id);
void Toupcam_Close(HToupcam h);
HRESULT_TOUPCAM Toupcam_get_Size(HToupcam h, int *pWidth, int *pHeight);
HRESULT_TOUPCAM Toupcam_put_AutoExpoEnable(HToupcam h, int bAutoExposure);
HRESULT_TOUPCAM Toupcam_StartPullModeWithCallback(HToupcam h, PTOUPCAM_EVENT_CALLBACK pEventCallback, void *pCallbackContext);
/* Copies the latest frame: bits 24 gives BGR rows padded to 4 bytes. */
HRESULT_TOUPCAM Toupcam_PullImageV2(HToupcam h, void *pImageData, int bits, ToupcamFrameInfoV2 *pInfo);
/* Ends streaming: when it returns no callback runs and none follows. */
HRESULT_TOUPCAM Toupcam_Stop(HToupcam h);
HRESULT_TOUPCAM Toupcam_AwbInit(HToupcam h, PITOUPCAM_WHITEBALANCE_CALLBACK fnWBProc, void *ctxWB);
HRESULT_TOUPCAM Toupcam_AwbOnce(HToupcam h, PITOUPCAM_TEMPTINT_CALLBACK fnTTProc, void *ctxTT);
HRESULT_TOUPCAM Toupcam_get_ExpTimeRange(HToupcam h, unsigned *nMin, unsigned *nMax, unsigned *nDef);
HRESULT_TOUPCAM Toupcam_get_RealExpoTime(HToupcam h, unsigned *Time);
HRESULT_TOUPCAM Toupcam_put_ExpoTime(HToupcam h, unsigned Time);
HRESULT_TOUPCAM Toupcam_put_TempTint(HToupcam h, int nTemp, int nTint);
HRESULT_TOUPCAM Toupcam_get_TempTint(HToupcam h, int *nTemp, int *nTint);
HRESULT_TOUPCAM Toupcam_put_Hue(HToupcam h, int Hue);
HRESULT_TOUPCAM Toupcam_put_Brightness(HToupcam h, int Brightness);
HRESULT_TOUPCAM Toupcam_put_Contrast(HToupcam h, int Contrast);

#ifdef __cplusplus
}
#endif
