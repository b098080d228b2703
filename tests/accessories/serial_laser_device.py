#!/usr/bin/python3
"""A laser module behind a USB-to-serial converter, for tests, on one end of a
pseudo-terminal pair.

Usage: serial_laser_device.py PORT CONFIG.json LOG

Frames both ways are 0xBD body 0xBE with BD/BE/DB inside the body escaped as
DB E7 / DB E8 / DB 00. Every request frame received is written to LOG as one line
of lower-case hex, as it arrived (escaped), in order.

CONFIG keys (all optional):
  handshake      the value answered to 0xDE (default 0xDF)
  position       the switch position answered to 0xAE (default 0x00)
  module         module name text (default "Laser785"), 16 bytes zero-filled
  serial         serial number text (default "SN-0001")
  wavelength     wavelength text of 8 ASCII characters (default "785.0000")
  power_range    [min, max] (default [10, 500])
  factory_hex    the 90-byte factory record as hex (default bytes 0..89)
  power_coef_hex / voltage_coef_hex   the 64 coefficient bytes as hex
  status         the status byte answered to 0xA3 (default 0x05)
  setter_reply   the value answered to setters (default 1)
  silent         command codes left unanswered
  drop_on        a command code: on receiving it the device exits without answering
  truncate       {"code": n}: only the first n bytes of that reply are sent
  raw            {"code": "hex"}: that reply sent as given, unframed
  late           {"code": seconds}: that reply sent only after so long
  emitting       true: the module emits from the start (default false)
  refuse_offs    n: the first n emission offs are answered with the value 0 and the
                 module keeps emitting; the offs after them are taken
  gone_after_offs  n: once n emission offs are answered nothing more is (a module unplugged)
The module keeps its emission, power and voltage; 0xA5 answers the power set.
"""
import json
import struct
import sys
import time

import serial

START, END, ESC = 0xBD, 0xBE, 0xDB


def encode(body):
    out = bytearray([START])
    for b in body:
        if b == START:
            out += bytes([ESC, 0xE7])
        elif b == END:
            out += bytes([ESC, 0xE8])
        elif b == ESC:
            out += bytes([ESC, 0x00])
        else:
            out.append(b)
    out.append(END)
    return bytes(out)


def decode(body):
    out = bytearray()
    i = 0
    while i < len(body):
        b = body[i]
        if b == ESC and i + 1 < len(body) and body[i + 1] in (0xE7, 0xE8, 0x00):
            out.append({0xE7: START, 0xE8: END, 0x00: ESC}[body[i + 1]])
            i += 2
        else:
            out.append(b)
            i += 1
    return bytes(out)


def text16(text):
    return text.encode("latin-1")[:16].ljust(16, b"\0")


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        config = json.load(f)
    port = serial.Serial(port_name, 115200, timeout=0.02)
    log = open(log_path, "a", buffering=1)
    silent = set(config.get("silent", []))
    truncate = {int(k): v for k, v in config.get("truncate", {}).items()}
    raw = {int(k): bytes.fromhex(v) for k, v in config.get("raw", {}).items()}
    late = {int(k): float(v) for k, v in config.get("late", {}).items()}
    setter_reply = config.get("setter_reply", 1)
    refusals_left = int(config.get("refuse_offs", 0))
    offs_left = config.get("gone_after_offs")
    state = {"power": 0.0, "voltage": 0.0, "emission": 1 if config.get("emitting") else 0}
    factory = bytes.fromhex(config["factory_hex"]) if "factory_hex" in config else bytes(range(90))
    power_coef = bytes.fromhex(config.get("power_coef_hex", "00" * 64))
    voltage_coef = bytes.fromhex(config.get("voltage_coef_hex", "00" * 64))
    print("ready", flush=True)
    pending = bytearray()
    while True:
        pending += port.read(256)
        while True:
            start = pending.find(bytes([START]))
            if start < 0:
                pending.clear()
                break
            end = pending.find(bytes([END]), start + 1)
            if end < 0:
                del pending[:start]
                break
            frame = bytes(pending[start:end + 1])
            del pending[:end + 1]
            log.write(frame.hex() + "\n")
            body = decode(frame[1:-1])
            if not body:
                continue
            code = body[0]
            if code == config.get("drop_on"):
                sys.exit(0)
            if code in silent or offs_left == 0:
                continue
            if code == 0xA2 and offs_left is not None:
                offs_left -= 1
            data = None
            if code == 0xDE:
                data = bytes([config.get("handshake", 0xDF)])
            elif code == 0xAE:
                data = bytes([config.get("position", 0x00)])
            elif code in (0xA1, 0xA2):
                if code == 0xA2 and refusals_left > 0:
                    refusals_left -= 1
                    data = bytes([0])
                else:
                    if setter_reply == 1:
                        state["emission"] = 1 if code == 0xA1 else 0
                    data = bytes([setter_reply])
            elif code == 0xA4:
                state["power"] = struct.unpack("<d", body[2:10])[0]
                data = bytes([setter_reply])
            elif code == 0xA6:
                state["voltage"] = struct.unpack("<d", body[2:10])[0]
                data = bytes([setter_reply])
            elif code == 0xAA:
                power_coef = body[2:66]
                data = bytes([setter_reply])
            elif code == 0xA8:
                voltage_coef = body[2:66]
                data = bytes([setter_reply])
            elif code == 0xAF:
                factory = body[2:92]
                data = bytes([setter_reply])
            elif code == 0xA3:
                data = bytes([config.get("status", 0x05)])
            elif code == 0xA5:
                data = struct.pack("<d", state["power"])
            elif code == 0xA7:
                data = struct.pack("<d", state["voltage"])
            elif code == 0xAC:
                data = struct.pack("<d", 25.5)
            elif code == 0xAD:
                data = struct.pack("<d", 31.25)
            elif code == 0xB1:
                lo, hi = config.get("power_range", [10, 500])
                data = struct.pack("<ii", lo, hi)
            elif code == 0xB2:
                data = text16(config.get("module", "Laser785"))
            elif code == 0xB4:
                data = text16(config.get("serial", "SN-0001"))
            elif code == 0xB3:
                data = config.get("wavelength", "785.0000").encode("latin-1")
            elif code == 0xB0:
                data = factory
            elif code == 0xAB:
                data = power_coef
            elif code == 0xA9:
                data = voltage_coef
            if data is None:
                continue
            reply = raw[code] if code in raw else encode(data)
            if code in truncate:
                reply = reply[:truncate[code]]
            if code in late:
                time.sleep(late[code])
            port.write(reply)
            port.flush()


if __name__ == "__main__":
    main()
