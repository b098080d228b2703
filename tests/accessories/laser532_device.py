#!/usr/bin/python3
"""The "532" laser on a serial port, for tests, on one end of a pseudo-terminal pair.

Usage: laser532_device.py PORT CONFIG.json LOG

Requests are 81 10 command data check 81 11. Every request received is written
to LOG as one line of lower-case hex, in order of arrival.

CONFIG keys (all optional):
  status        the status byte of every reply (default: 1, but the query's is 1 only
                while the laser emits and 0 otherwise)
  emitting      true: the laser emits from the start (default false)
  values        [first, second] of the query reply (default [1234, 567])
  silent        true: nothing is answered
  extra_byte    true: emission and power replies carry one byte more (8 bytes)
  foreign       true: replies begin 0x55 0xAA instead of 0x81 0x10
  off_status    the status byte of the reply to the emission off only
  off_reply_hex the reply to the emission off, sent as given (hex)
  query_reply_hex  the reply to the state query, sent as given (hex)
  silent_commands  command codes left unanswered (the others are answered)
  stuck         true: the laser keeps its emission whatever it is sent
  refuse_offs   n: the first n emission offs are refused (failure status 2) and the
                laser keeps emitting; the offs after them are taken
  late          {"code": seconds}: the reply to that command sent only after so long
                (the requests after it wait their turn)
  gone_after_offs  n: once n emission offs are answered nothing more is (a laser unplugged)
The laser keeps its emission (on/off) and the last power value it was sent.
"""
import json
import sys
import time

import serial


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        config = json.load(f)
    port = serial.Serial(port_name, 115200, timeout=0.02)
    log = open(log_path, "a", buffering=1)
    status = config.get("status")
    emitting = bool(config.get("emitting", False))
    first, second = config.get("values", [1234, 567])
    refusals_left = int(config.get("refuse_offs", 0))
    late = {int(k): float(v) for k, v in config.get("late", {}).items()}
    offs_left = config.get("gone_after_offs")
    print("ready", flush=True)
    pending = bytearray()
    while True:
        pending += port.read(64)
        while True:
            start = pending.find(b"\x81\x10")
            if start < 0:
                break
            end = pending.find(b"\x81\x11", start + 2)
            if end < 0:
                break
            frame = bytes(pending[start:end + 2])
            del pending[:end + 2]
            log.write(frame.hex() + "\n")
            if config.get("silent") or offs_left == 0:
                continue
            command = frame[2]
            if command in config.get("silent_commands", []):
                continue
            is_off = command == 0x00 and len(frame) > 3 and frame[3] == 0x00
            if is_off and offs_left is not None:
                offs_left -= 1
            refused = is_off and refusals_left > 0
            if refused:
                refusals_left -= 1
            elif command == 0x00 and len(frame) > 3 and not config.get("stuck"):
                emitting = frame[3] == 0x01
            if command in late:
                time.sleep(late[command])
            if is_off and "off_reply_hex" in config:
                port.write(bytes.fromhex(config["off_reply_hex"]))
                port.flush()
                continue
            if command == 0x02 and "query_reply_hex" in config:
                port.write(bytes.fromhex(config["query_reply_hex"]))
                port.flush()
                continue
            head = b"\x55\xaa" if config.get("foreign") else b"\x81\x10"
            if command == 0x02:
                shown = status if status is not None else (1 if emitting else 0)
                reply = head + bytes([command, shown, first >> 8, first & 0xFF,
                                      second >> 8, second & 0xFF]) + b"\x81\x11"
            else:
                shown = status if status is not None else 1
                if is_off and "off_status" in config:
                    shown = config["off_status"]
                if refused:
                    shown = 2
                reply = head + bytes([command, shown, 0x00]) + b"\x81\x11"
                if config.get("extra_byte"):
                    reply += b"\x00"
            port.write(reply)
            port.flush()


if __name__ == "__main__":
    main()
