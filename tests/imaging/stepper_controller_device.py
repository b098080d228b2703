#!/usr/bin/python3
"""First-generation stepper controllers (slaves 0, 1, 2) on one line, for tests.

Usage: stepper_controller_device.py PORT CONFIG.json LOG

Frames are Modbus RTU (functions 0x03, 0x06, 0x10, CRC-16/MODBUS low byte first).
Every request frame received is written to LOG as one line of lower-case hex.
Slave 0 answers too: this line's framing is not standard Modbus.

Registers: 1000-1001 position (int32, high word first), 1002-1003 zero,
1004 status (low byte the motor state), 2000 home, 2001 stop, 2002-2003
absolute target, 2004-2005 forward steps, 2006-2007 backward steps,
3010-3011 travel in steps, 4003 reset.

A move runs at "speed" steps/s: accelerating (0x01) for its first fifth,
constant (0x02), decelerating (0x03) for its last fifth, then idle (0x00).
Homing and reset run to 0 in state 0x08.

CONFIG keys (all optional):
  positions      {"0": p, "1": p, "2": p} start positions (default 0)
  travel         {"1": steps} value of 3010-3011 per slave (default 160000)
  unreadable_travel  true: reads of 3010 are not answered
  speed          steps per second (default 20000)
  upper_limit    position of the upper switch: a move stops there with 0x60
  lower_limit    position of the lower switch: a move stops there with 0x70
  overshoot      extra steps every backward move travels (a slipping axis)
  status         {"1": byte} a fixed motor state reported by a slave
  never_idle     true: moves never end (state 0x02)
  silent         true: nothing is answered
  short          true: every answer is cut to 2 bytes
  bad_crc        true: every answer carries a wrong CRC
  wrong_length   true: every answer lacks its last byte
  reply_delay    seconds every answer is held back (a controller answering late)
  ignore_stop    n: the first n stop writes are neither answered nor obeyed
  slaves         list of slaves present (default [0, 1, 2])
"""
import json
import sys
import time

import crcmod.predefined
import serial

crc16 = crcmod.predefined.mkCrcFun("modbus")


def with_crc(body):
    c = crc16(body)
    return body + bytes([c & 0xFF, c >> 8])


class Axis:
    def __init__(self, position, travel):
        self.position = position
        self.start = position
        self.target = position
        self.began = 0.0
        self.duration = 0.0
        self.mode = "idle"  # idle, move, home
        self.state_at_end = 0x00
        self.travel = travel
        self.stopped = False

    def begin(self, target, mode, speed, now):
        self.update(now)
        self.start = self.position
        self.target = target
        self.mode = mode
        self.began = now
        self.duration = abs(target - self.start) / float(speed)
        self.state_at_end = 0x00

    def update(self, now):
        if self.mode == "idle":
            return
        elapsed = now - self.began
        if self.duration <= 0 or elapsed >= self.duration:
            self.position = self.target
            self.mode = "idle"
            return
        fraction = elapsed / self.duration
        self.position = int(round(self.start + (self.target - self.start) * fraction))

    def stop(self, now):
        self.update(now)
        self.mode = "idle"
        self.target = self.position

    def state(self, now, config):
        if self.mode == "idle":
            return self.state_at_end
        if self.mode == "home":
            return 0x08
        fraction = (now - self.began) / self.duration if self.duration > 0 else 1.0
        if fraction < 0.2:
            return 0x01
        if fraction < 0.8:
            return 0x02
        return 0x03


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        config = json.load(f)
    port = serial.Serial(port_name, 9600, timeout=0.01)
    log = open(log_path, "a", buffering=1)
    present = config.get("slaves", [0, 1, 2])
    positions = config.get("positions", {})
    travel = config.get("travel", {})
    axes = {s: Axis(int(positions.get(str(s), 0)), int(travel.get(str(s), 160000))) for s in present}
    speed = config.get("speed", 20000)
    upper = config.get("upper_limit")
    lower = config.get("lower_limit")
    overshoot = int(config.get("overshoot", 0))
    fixed_status = {int(k): v for k, v in config.get("status", {}).items()}
    stops_to_ignore = int(config.get("ignore_stop", 0))
    print("ready", flush=True)
    pending = b""

    def limited(axis, now):
        # Switches stop a move where they sit.
        axis.update(now)
        if axis.mode != "move":
            return
        if upper is not None and axis.target > axis.start and axis.position >= upper:
            axis.position = upper
            axis.stop(now)
            axis.state_at_end = 0x60
        if lower is not None and axis.target < axis.start and axis.position <= lower:
            axis.position = lower
            axis.stop(now)
            axis.state_at_end = 0x70

    def answer(frame):
        if config.get("silent"):
            return
        if config.get("bad_crc"):
            frame = frame[:-2] + bytes([frame[-2] ^ 0xFF, frame[-1]])
        if config.get("wrong_length"):
            frame = frame[:-1]
        if config.get("short"):
            frame = frame[:2]
        if config.get("reply_delay"):
            time.sleep(float(config["reply_delay"]))
        port.write(frame)
        port.flush()

    while True:
        pending += port.read(256)
        while len(pending) >= 8:
            function = pending[1]
            if function == 0x10:
                if len(pending) < 7:
                    break
                length = 9 + pending[6]
            elif function in (0x03, 0x06):
                length = 8
            else:
                pending = pending[1:]
                continue
            if len(pending) < length:
                break
            frame, pending = pending[:length], pending[length:]
            log.write(frame.hex() + "\n")
            if crc16(frame[:-2]) != frame[-2] | (frame[-1] << 8):
                continue
            slave = frame[0]
            if slave not in axes:
                continue
            axis = axes[slave]
            now = time.monotonic()
            limited(axis, now)
            register = (frame[2] << 8) | frame[3]
            if function == 0x03:
                count = (frame[4] << 8) | frame[5]
                if register == 3010 and config.get("unreadable_travel"):
                    continue
                words = []
                for r in range(register, register + count):
                    if r == 1000:
                        words.append((axis.position >> 16) & 0xFFFF)
                    elif r == 1001:
                        words.append(axis.position & 0xFFFF)
                    elif r == 1004:
                        state = fixed_status.get(slave)
                        if state is None:
                            if config.get("never_idle") and not axis.stopped:
                                state = 0x02
                            else:
                                state = axis.state(now, config)
                        words.append(0x0500 | state)
                    elif r == 3010:
                        words.append((axis.travel >> 16) & 0xFFFF)
                    elif r == 3011:
                        words.append(axis.travel & 0xFFFF)
                    else:
                        words.append(0)
                body = bytes([slave, 0x03, 2 * count]) + b"".join(w.to_bytes(2, "big") for w in words)
                answer(with_crc(body))
            elif function == 0x06:
                value = (frame[4] << 8) | frame[5]
                if register == 2001 and value == 1:
                    if stops_to_ignore > 0:
                        stops_to_ignore -= 1
                        continue
                    axis.stop(now)
                    axis.stopped = True
                elif register == 2000 and value == 1:
                    axis.begin(0, "home", speed, now)
                elif register == 4003 and value == 1:
                    axis.begin(0, "home", speed, now)
                answer(frame)
            else:
                count = (frame[4] << 8) | frame[5]
                words = [int.from_bytes(frame[7 + 2 * i:9 + 2 * i], "big") for i in range(count)]
                value = (words[0] << 16) | words[1] if count >= 2 else 0
                if register == 2002:
                    if value >= 0x80000000:
                        value -= 1 << 32
                    axis.begin(value, "move", speed, now)
                elif register == 2004:
                    axis.begin(axis.position + value, "move", speed, now)
                elif register == 2006:
                    axis.begin(axis.position - value - overshoot, "move", speed, now)
                answer(with_crc(frame[:6]))


if __name__ == "__main__":
    main()
