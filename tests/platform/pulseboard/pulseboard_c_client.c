/* Drives the trigger-board library from C: enumerates, reads the serial number of
   board 0, switches channel 3 on and sends a delay, printing each outcome. */
#include "platform/pulseboard/pulseBoard.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    int32_t status = -1;
    char serial[16];
    int32_t count = vttrigger_api_enumeratedevices();
    printf("count %d\n", (int)count);
    vttrigger_api_opendevice(0, &status);
    printf("open %d\n", (int)status);
    memset(serial, 0, sizeof serial);
    vttrigger_api_get_serial_number(0, &status, serial, (int32_t)sizeof serial);
    printf("serial %d %.16s\n", (int)status, serial);
    vttrigger_api_set_channel_switch(0, &status, 3, 1);
    printf("switch %d\n", (int)status);
    vttrigger_api_set_channel_signal_configuration(0, &status, 3, 1u | 500u << 16, 250u | 30u << 16);
    printf("delay %d\n", (int)status);
    vttrigger_api_set_channel_switch(0, &status, 9, 1);
    printf("bad channel %d\n", (int)status);
    vttrigger_api_closeevice(0, &status);
    printf("close %d\n", (int)status);
    vttrigger_api_set_signal_output(0, &status, 1);
    printf("closed output %d\n", (int)status);
    return 0;
}
