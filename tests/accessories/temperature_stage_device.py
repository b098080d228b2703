#!/usr/bin/python3
"""A temperature-controlled sample stage for tests, on one end of a pseudo-terminal pair.

Usage: temperature_stage_device.py PORT CONFIG.json LOG

Commands and replies end with "\\r". Every command received is written to LOG as
one line "SECONDS COMMAND" (monotonic seconds with six decimals, the command
without its "\\r"), in order of arrival.

CONFIG keys (all optional):
  model        the model name ("ABC-1"); the model reply is "SYSTEM:SYSMODEL=<model>\\r"
  target       the stage's target temperature (0)
  actual       the actual temperature (25.5)
  on           whether temperature control is on (false)
  confirm      the character that answers a set-target or switch command ("1");
               the command takes effect at its commit ("...!") only when it is "1"
  replies      {command without "\\r": reply text sent as is}, overriding the rules
  silent       commands (without "\\r", or a prefix ending in "=") never answered
  silent_after after this many commands nothing is answered any more
  split        when true every reply goes out in pieces of 3 bytes, 20 ms apart
"""
import json
import sys
import time

import serial


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        config = json.load(f)
    port = serial.Serial(port_name, 57600, timeout=0.05)
    log = open(log_path, "a", buffering=1)
    model = config.get("model", "ABC-1")
    target = float(config.get("target", 0))
    actual = float(config.get("actual", 25.5))
    on = bool(config.get("on", False))
    confirm = config.get("confirm", "1")
    replies = config.get("replies", {})
    silent = config.get("silent", [])
    silent_after = config.get("silent_after")
    split = bool(config.get("split", False))
    pending_target = None
    pending_on = None
    received = 0
    print("ready", flush=True)
    buffered = b""
    while True:
        buffered += port.read(256)
        while b"\r" in buffered:
            line, buffered = buffered.split(b"\r", 1)
            text = line.decode("latin-1")
            log.write("%.6f %s\n" % (time.monotonic(), text))
            received += 1
            reply = None
            if text == "SYSTEM:SYSMODEL?":
                reply = "SYSTEM:SYSMODEL=%s\r" % model
            elif text.startswith("TC1:TCADJUSTTEMP="):
                pending_target = float(text.split("=", 1)[1]) if confirm == "1" else None
                reply = "TC1:TCADJUSTTEMP=%s\r" % confirm
            elif text == "TC1:TCADJUSTTEMP!":
                if pending_target is not None:
                    target = pending_target
                pending_target = None
                reply = "TC1:TCADJUSTTEMP!OK\r"
            elif text.startswith("TC1:TCSW="):
                pending_on = (text.split("=", 1)[1] == "1") if confirm == "1" else None
                reply = "TC1:TCSW=%s\r" % confirm
            elif text == "TC1:TCSW!":
                if pending_on is not None:
                    on = pending_on
                pending_on = None
                reply = "TC1:TCSW!OK\r"
            elif text == "TC1:TCACTUALTEMP?":
                reply = "TC1:TCACTUALTEMP=%g\r" % actual
            elif text == "TC1:TCSW?":
                reply = "TC1:TCSW=%d\r" % (1 if on else 0)
            elif text == "TC1:TCADJUSTTEMP?":
                reply = "TC1:TCADJUSTTEMP=%g\r" % target
            if text in replies:
                reply = replies[text]
            if any(text == s or (s.endswith("=") and text.startswith(s)) for s in silent):
                reply = None
            if silent_after is not None and received > silent_after:
                reply = None
            if reply is None:
                continue
            data = reply.encode("latin-1")
            if split:
                for i in range(0, len(data), 3):
                    port.write(data[i:i + 3])
                    port.flush()
                    time.sleep(0.02)
            else:
                port.write(data)
                port.flush()


if __name__ == "__main__":
    main()
