#!/usr/bin/python3
"""An IT6322A three-channel supply for tests, on one end of a pseudo-terminal pair.

Usage: it6322a_supply_device.py PORT CONFIG.json LOG

Commands end with "\\n". Every command received is written to LOG as one line
(without its "\\n"), in order of arrival.

CONFIG keys (all optional):
  idn          the *IDN? reply without its "\\n" ("ITECH Ltd., IT6322A, 800001, 1.05")
  volt_reply   the MEAS:VOLT:ALL? reply text, sent as is (default: the three
               channels' measured voltages, comma-separated, "\\n")
  curr_reply   the MEAS:CURR:ALL? reply text, sent as is (default likewise)
The supply keeps per-channel output, voltage and current; with the output on a
channel measures its set voltage and current, off it measures 0.
"""
import json
import sys

import serial


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        config = json.load(f)
    port = serial.Serial(port_name, 115200, timeout=0.05)
    log = open(log_path, "a", buffering=1)
    idn = config.get("idn", "ITECH Ltd., IT6322A, 800001, 1.05")
    volt = [0.0, 0.0, 0.0]
    curr = [0.0, 0.0, 0.0]
    out = [0, 0, 0]
    channel = 0
    print("ready", flush=True)
    pending = b""
    while True:
        pending += port.read(256)
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            text = line.decode("latin-1")
            log.write(text + "\n")
            reply = None
            if text == "*IDN?":
                reply = idn + "\n"
            elif text == "INST FIR":
                channel = 0
            elif text == "INST SECO":
                channel = 1
            elif text == "INST THI":
                channel = 2
            elif text.startswith("VOLT "):
                volt[channel] = float(text[5:])
            elif text.startswith("CURR "):
                curr[channel] = float(text[5:])
            elif text.startswith("APP:OUT "):
                out = [int(v) for v in text[8:].split(",")]
            elif text.startswith("APP:VOLT "):
                volt = [float(v) for v in text[9:].split(",")]
            elif text.startswith("APP:CURR "):
                curr = [float(v) for v in text[9:].split(",")]
            elif text == "MEAS:VOLT:ALL?":
                reply = config.get("volt_reply",
                                   ",".join("%.4f" % (v * o) for v, o in zip(volt, out)) + "\n")
            elif text == "MEAS:CURR:ALL?":
                reply = config.get("curr_reply",
                                   ",".join("%.4f" % (c * o) for c, o in zip(curr, out)) + "\n")
            if reply is not None:
                port.write(reply.encode("latin-1"))
                port.flush()


if __name__ == "__main__":
    main()
