#!/usr/bin/python3
"""A serial spectrometer module for tests, on one end of a pseudo-terminal pair.

Usage: serial_spectrometer_device.py PORT CONFIG.json LOG

Frames in both directions: 0xBD | command | length (2, big-endian) | data | 0xBE,
with 0xBD, 0xBE and 0xDB inside sent as DB E7, DB E8 and DB 00. Every request frame
received is written to LOG as one line of hex bytes, exactly as it arrived.

CONFIG keys (all optional):
  serial         text after the skipped byte of the serial number reply ("K0001")
  coefficients   four texts c0..c3 sent for information items 1..4
  spectrum       pixel values (0..65535) of the 0x20 reply
  split          {"<cmd>": [n1, n2, ...]} the escaped reply written in pieces of these sizes
  trailing       {"<cmd>": "hex"} bytes written right after the reply's end byte
  wrong_command  ["<cmd>", ...] replies carry another command byte
  endless        ["<cmd>", ...] replies that start but never end
  silent         ["<cmd>", ...] requests left without reply
  no_reply       ["<cmd>", ...] (default 0x88 and 0x52) requests the module never answers
Commands are written as decimal or 0x.. text.
"""
import json
import sys
import time

import serial

START, END, ESC = 0xBD, 0xBE, 0xDB


def escape(body):
    out = bytearray()
    for b in body:
        if b == START:
            out += bytes([ESC, 0xE7])
        elif b == END:
            out += bytes([ESC, 0xE8])
        elif b == ESC:
            out += bytes([ESC, 0x00])
        else:
            out.append(b)
    return bytes(out)


def unescape(raw):
    out = bytearray()
    i = 0
    while i < len(raw):
        if raw[i] == ESC and i + 1 < len(raw) and raw[i + 1] in (0xE7, 0xE8, 0x00):
            out.append({0xE7: START, 0xE8: END, 0x00: ESC}[raw[i + 1]])
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return bytes(out)


def frame(command, data):
    body = bytes([command]) + len(data).to_bytes(2, "big") + data
    return bytes([START]) + escape(body) + bytes([END])


def commands(cfg, key, default=()):
    return {int(str(c), 0) for c in cfg.get(key, default)}


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        cfg = json.load(f)
    serial_text = cfg.get("serial", "K0001").encode("latin-1")
    coefficients = [str(c).encode("ascii") for c in cfg.get("coefficients", ["0", "1", "0", "0"])]
    spectrum = [int(v) for v in cfg.get("spectrum", [])]
    split = {int(k, 0): v for k, v in cfg.get("split", {}).items()}
    trailing = {int(k, 0): bytes.fromhex(v) for k, v in cfg.get("trailing", {}).items()}
    wrong = commands(cfg, "wrong_command")
    endless = commands(cfg, "endless")
    silent = commands(cfg, "silent")
    no_reply = commands(cfg, "no_reply", ["0x88", "0x52"])

    port = serial.Serial(port_name, 115200, timeout=0.05)
    log = open(log_path, "a")
    print("ready", flush=True)
    pending = bytearray()
    while True:
        chunk = port.read(1)
        if not chunk:
            continue
        chunk += port.read(port.in_waiting)
        pending += chunk
        while True:
            start = pending.find(bytes([START]))
            if start < 0:
                pending.clear()
                break
            end = pending.find(bytes([END]), start)
            if end < 0:
                del pending[:start]
                break
            raw = bytes(pending[start:end + 1])
            del pending[:end + 1]
            log.write(raw.hex() + "\n")
            log.flush()
            request = unescape(raw)
            command = request[1]
            data = request[4:-1]
            if command in no_reply or command in silent:
                continue
            if command == 0x1C:
                item = data[0] if data else 0
                payload = bytes([item]) + (serial_text if item == 0 else coefficients[item - 1] if 1 <= item <= 4 else b"")
            elif command == 0x20:
                payload = bytes([1]) + b"".join(v.to_bytes(2, "big") for v in spectrum)
            else:
                payload = bytes([1])
            reply_command = command ^ 0x01 if command in wrong else command
            reply = frame(reply_command, payload)
            if command in endless:
                port.write(reply[:-1])
                port.flush()
                continue
            reply += trailing.get(command, b"")
            pieces = split.get(command)
            if pieces:
                at = 0
                for size in pieces:
                    port.write(reply[at:at + size])
                    port.flush()
                    at += size
                    time.sleep(0.05)
                port.write(reply[at:])
            else:
                port.write(reply)
            port.flush()


if __name__ == "__main__":
    try:
        main()
    except (serial.SerialException, OSError, KeyboardInterrupt):
        pass
