#pragma once

/* The motion controller's connection library, as the stage uses it: an Ethernet
 * connection and text commands. This build links our simulated controller;
 * the vendor's library with the same calls can replace it at link time. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *ZMC_HANDLE;

/* Connects to the controller at ipaddr; *handle stays null when it cannot be reached. */
int32_t ZMC_OpenEth(char *ipaddr, ZMC_HANDLE *handle);
/* A direct command (variable assignment); the reply goes into response. */
int32_t ZMC_DirectCommand(ZMC_HANDLE handle, const char *command, char *response, uint32_t responseLength);
/* A command sent without waiting for its answer. */
int32_t ZMC_ExecuteNoAck(ZMC_HANDLE handle, const char *command, uint32_t timeoutMs);
/* A command and its text reply; 0 when the controller accepted it. */
int32_t ZMC_Execute(ZMC_HANDLE handle, const char *command, uint32_t timeoutMs, char *response,
                    uint32_t responseLength);
int32_t ZMC_CancelOnline(ZMC_HANDLE handle);
int32_t ZMC_Close(ZMC_HANDLE handle);

#ifdef __cplusplus
}
#endif
