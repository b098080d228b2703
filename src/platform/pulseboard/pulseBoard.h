/* The trigger-board library as the workbench calls it. Every argument is 32 bits
 * wide except the pointers; index names a board by its position in the last
 * enumeration. Each call writes its outcome into *status, 0 meaning success.
 * The export names are spelled as the library has them. */
#ifndef PULSEBOARD_H
#define PULSEBOARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PULSEBOARD_API __attribute__((visibility("default")))
#else
#define PULSEBOARD_API
#endif

/* The number of boards attached; 0 or less: none. */
PULSEBOARD_API int32_t vttrigger_api_enumeratedevices(void);
PULSEBOARD_API void vttrigger_api_opendevice(int32_t index, int32_t *status);
PULSEBOARD_API void vttrigger_api_closeevice(int32_t index, int32_t *status);
/* On success the buffer holds the serial number, ended by a zero byte within length bytes. */
PULSEBOARD_API void vttrigger_api_get_serial_number(int32_t index, int32_t *status, char *buffer, int32_t length);
PULSEBOARD_API void vttrigger_api_set_signal_output(int32_t index, int32_t *status, int32_t on);
PULSEBOARD_API void vttrigger_api_set_source_switch(int32_t index, int32_t *status, int32_t on);
/* channel 1 to 8 */
PULSEBOARD_API void vttrigger_api_set_channel_switch(int32_t index, int32_t *status, int32_t channel, int32_t on);
/* laser 1 or 2 */
PULSEBOARD_API void vttrigger_api_set_leaser_switch_configuration(int32_t index, int32_t *status, int32_t laser,
                                                                  int32_t on);
/* Time words: word 1 = seconds | milliseconds << 16, word 2 = microseconds | (units of 10 ns) << 16. */
PULSEBOARD_API void vttrigger_api_set_cycle_and_high(int32_t index, int32_t *status, uint32_t period1,
                                                     uint32_t period2, uint32_t high1, uint32_t high2);
PULSEBOARD_API void vttrigger_api_set_channel_signal_configuration(int32_t index, int32_t *status, int32_t channel,
                                                                   uint32_t delay1, uint32_t delay2);
PULSEBOARD_API void vttrigger_api_set_leaser_signal_configuration(int32_t index, int32_t *status, int32_t laser,
                                                                  uint32_t qout1, uint32_t qout2, uint32_t clk1,
                                                                  uint32_t clk2);

#ifdef __cplusplus
}
#endif

#endif
