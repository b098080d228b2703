#!/usr/bin/python3
"""An independent remote-control peer for the tests: frames are built and read
with struct, payloads with the classes protoc generated from the schema.

    remote_peer.py client PROTO_DIR PORT STEPS_JSON
    remote_peer.py server PROTO_DIR STEPS_JSON

Every event is printed as one JSON line on standard output."""
import json
import os
import socket
import struct
import sys
import time

HEADER = struct.Struct('<11s5xqi4x')
MAGIC = b'VELTRAHEAD'

REQUESTS = {
    1: 'SetIntegralTimeReq', 2: 'SetLaserPowerReq', 3: 'SetLaserModeReq', 4: 'SetHardAverageCountReq',
    5: 'SetSoftAverageCountReq', 6: 'CollectSpectrumReq', 7: 'SetBoxcarReq', 8: 'SetRunModeReq',
    9: 'SaveDarkSpectrumReq', 10: 'SaveLightSpectrumReq', 11: 'DatabaseAddLastCollectedSpectrumReq',
    12: 'DatabaseDeleteSpectrumReq', 13: 'DatabaseModifySpectrumInfoReq', 14: 'DatabaseSearchSpectrumReq',
    15: 'GetLaserChannelReq', 16: 'SwitchedLaserChannelReq', 17: 'GetSpectrumPixelReq',
    18: 'GetSpectrumStatusReq', 19: 'GetLaserStatusReq', 20: 'MotorResetToZeroReq', 21: 'MotorStopReq',
    22: 'GetMotorPositionReq', 23: 'MotorMoveToPositionReq', 24: 'MotorMoveDistanceReq',
    28: 'GetPhotoSwitchStatusReq', 29: 'GetMotorStatusReq', 30: 'SetPrehandlingReq',
    31: 'CollectWavelengthsReq', 32: 'CollectRamanShiftReq', 33: 'DetectionSpectrumReq',
    34: 'ContinueCollectSpectrumReq', 35: 'StopContinueCollectSpectrumReq', 36: 'HyperspectralCollectReq',
    37: 'StopHyperspectralCollectReq', 38: 'GetHyperspectralImgReq', 39: 'DatabaseAddCategoryReq',
    40: 'DatabaseDeleteCategoryReq', 41: 'DatabaseModifyCategoryReq', 42: 'DatabaseSearchCategoryReq',
    43: 'SetLampSwitchReq', 44: 'HeartBeatReq', 45: 'SubsectionIntegralReq', 46: 'GetTheProcessedSpectrumReq',
}
RESPONSES = {i: name[:-3] + 'Rsp' for i, name in REQUESTS.items()}
RESPONSES[0] = 'VeltraRspHead'

pb = None


def emit(event):
    print(json.dumps(event), flush=True)


def to_json(message):
    out = {}
    for field, value in message.ListFields():
        out[field.name] = value_to_json(field, value)
    return out


def value_to_json(field, value):
    if field.label == field.LABEL_REPEATED:
        return [scalar_to_json(field, v) for v in value]
    return scalar_to_json(field, value)


def scalar_to_json(field, value):
    if field.type == field.TYPE_MESSAGE:
        return to_json(value)
    if field.type == field.TYPE_BYTES:
        try:
            return value.decode('utf-8')
        except UnicodeDecodeError:
            return {'hex': value.hex()}
    return value


def from_json(cls_name, fields):
    message = getattr(pb, cls_name)()
    fill(message, fields or {})
    return message


def fill(message, fields):
    for name, value in fields.items():
        field = message.DESCRIPTOR.fields_by_name[name]
        if field.label == field.LABEL_REPEATED:
            for v in value:
                if field.type == field.TYPE_MESSAGE:
                    fill(getattr(message, name).add(), v)
                else:
                    getattr(message, name).append(plain(field, v))
        elif field.type == field.TYPE_MESSAGE:
            fill(getattr(message, name), value)
        else:
            setattr(message, name, plain(field, value))


def plain(field, value):
    if field.type == field.TYPE_BYTES:
        if isinstance(value, dict):
            return bytes.fromhex(value['hex'])
        return value.encode('utf-8')
    return value


def frame(command_id, payload=b''):
    return HEADER.pack(MAGIC, len(payload), command_id) + payload


def step_payload(step):
    if 'payload_hex' in step:
        return bytes.fromhex(step['payload_hex'])
    if 'msg' in step:
        return from_json(step['msg'], step.get('fields')).SerializeToString()
    return b''


class FrameReader:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b''

    def read_exact(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError()
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def read_frame(self):
        raw = self.read_exact(HEADER.size)
        magic, length, command_id = HEADER.unpack(raw)
        payload = self.read_exact(length)
        return raw, command_id, payload


def describe(raw, command_id, payload, names):
    event = {'event': 'frame', 'id': command_id, 'length': len(payload),
             'magic_ok': raw[:11] == MAGIC + b'\0',
             'reserved_zero': raw[11:16] == b'\0' * 5 and raw[28:32] == b'\0' * 4}
    name = names.get(command_id)
    if name is not None:
        message = getattr(pb, name)()
        try:
            message.ParseFromString(payload)
            event['type'] = name
            event['fields'] = to_json(message)
        except Exception as error:  # noqa: BLE001 - reported, not fatal
            event['parse_error'] = str(error)
    return event


def expect_close(conn, reader, names):
    conn.settimeout(60)
    try:
        while True:
            raw, command_id, payload = reader.read_frame()
            emit(describe(raw, command_id, payload, names))
    except (EOFError, ConnectionResetError, BrokenPipeError):
        emit({'event': 'closed'})
    except socket.timeout:
        emit({'event': 'timeout'})


def run_client(port, steps):
    conns, readers = {}, {}
    for step in steps:
        op = step['op']
        name = step.get('conn', 'a')
        if op == 'connect':
            sock = socket.create_connection((step.get('host', '127.0.0.1'), port), timeout=60)
            conns[name], readers[name] = sock, FrameReader(sock)
            emit({'event': 'connected', 'conn': name, 'local_port': sock.getsockname()[1]})
        elif op == 'connect_served':
            # Connects until the server serves this connection (it may still be letting the last one go).
            for attempt in range(step.get('attempts', 600)):
                sock = socket.create_connection(('127.0.0.1', port), timeout=60)
                reader = FrameReader(sock)
                try:
                    sock.sendall(frame(17))
                    raw, command_id, payload = reader.read_frame()
                    conns[name], readers[name] = sock, reader
                    emit({'event': 'served', 'conn': name, 'attempts': attempt + 1, 'id': command_id})
                    break
                except (EOFError, ConnectionResetError, BrokenPipeError):
                    sock.close()
                    time.sleep(0.05)
            else:
                emit({'event': 'never_served'})
        elif op == 'send':
            conns[name].sendall(frame(step['id'], step_payload(step)))
        elif op == 'raw':
            conns[name].sendall(bytes.fromhex(step['hex']))
        elif op == 'slow':
            data = frame(step['id'], step_payload(step))
            for i in range(len(data)):
                conns[name].sendall(data[i:i + 1])
                time.sleep(step.get('delay', 0.005))
        elif op == 'trickle':
            # Sends a frame one byte per delay and never faster, until the server closes.
            data = frame(step['id'], step_payload(step))
            conns[name].settimeout(0)
            gone = False
            for i in range(step.get('repeat', 1000) * len(data)):
                try:
                    conns[name].sendall(data[i % len(data):i % len(data) + 1])
                    if conns[name].recv(65536) == b'':
                        gone = True
                except (BlockingIOError, InterruptedError):
                    pass
                except (ConnectionResetError, BrokenPipeError):
                    gone = True
                if gone:
                    break
                time.sleep(step.get('delay', 1.0))
            conns[name].settimeout(60)
            emit({'event': 'closed' if gone else 'never_closed', 'conn': name})
        elif op == 'flood':
            # Sends count copies of one request and never reads, until all are sent or the
            # server drops the connection.
            data = frame(step['id'], step_payload(step)) * step.get('batch', 4096)
            batches = step['count'] // step.get('batch', 4096)
            sent = 0
            dropped = False
            for _ in range(batches):
                try:
                    conns[name].sendall(data)
                except (ConnectionResetError, BrokenPipeError):
                    dropped = True
                    break
                sent += step.get('batch', 4096)
            emit({'event': 'flooded', 'conn': name, 'sent': sent, 'dropped': dropped})
        elif op == 'read':
            for _ in range(step.get('count', 1)):
                raw, command_id, payload = readers[name].read_frame()
                emit(describe(raw, command_id, payload, RESPONSES))
        elif op == 'read_until':
            # Reads replies until one of the given id, however many others come before it.
            while True:
                raw, command_id, payload = readers[name].read_frame()
                emit(describe(raw, command_id, payload, RESPONSES))
                if command_id == step['id']:
                    break
        elif op == 'expect_close':
            expect_close(conns[name], readers[name], RESPONSES)
        elif op == 'close':
            conns[name].close()
            emit({'event': 'client_closed', 'conn': name})
        elif op == 'sleep':
            time.sleep(step['s'])
        elif op == 'mark':
            emit({'event': 'mark', 'text': step['text']})
        elif op == 'wait_go':
            # Holds still while the test looks at the server's state.
            sys.stdin.readline()
    emit({'event': 'done'})


def run_server(steps):
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(step_backlog(steps))
    emit({'event': 'port', 'port': listener.getsockname()[1]})
    conn = reader = None
    accepts = 0
    for step in steps:
        op = step['op']
        if op == 'accept':
            listener.settimeout(60)
            conn, _ = listener.accept()
            conn.settimeout(60)
            reader = FrameReader(conn)
            accepts += 1
            emit({'event': 'accepted'})
        elif op == 'capture':
            save = step.get('save_dir')
            for index in range(step['count']):
                raw, command_id, payload = reader.read_frame()
                if save:
                    with open(os.path.join(save, '%d-%d.bin' % (index, command_id)), 'wb') as out:
                        out.write(payload)
                emit(describe(raw, command_id, payload, REQUESTS))
        elif op == 'capture_until':
            # Reads requests until one of the given id, however many others come before it.
            while True:
                raw, command_id, payload = reader.read_frame()
                emit(describe(raw, command_id, payload, REQUESTS))
                if command_id == step['id']:
                    break
        elif op == 'reply':
            data = frame(step['id'], step_payload(step))
            cuts = [0] + step.get('split', []) + [len(data)]
            for start, end in zip(cuts, cuts[1:]):
                conn.sendall(data[start:end])
                time.sleep(step.get('delay', 0))
        elif op == 'raw':
            conn.sendall(bytes.fromhex(step['hex']))
        elif op == 'expect_close':
            expect_close(conn, reader, REQUESTS)
        elif op == 'count_accepts':
            # Accepts whatever else arrives until the first connection ends.
            listener.settimeout(0.05)
            conn.settimeout(0.05)
            while True:
                try:
                    extra, _ = listener.accept()
                    accepts += 1
                    extra.close()
                except socket.timeout:
                    pass
                try:
                    if not conn.recv(65536):
                        break
                except socket.timeout:
                    pass
                except ConnectionResetError:
                    break
            emit({'event': 'accepts', 'count': accepts})
        elif op == 'hold':
            # Fills the listen queue and never accepts, so further connection attempts hang.
            holders = []
            for _ in range(step.get('count', 3)):
                sock = socket.socket()
                sock.setblocking(False)
                try:
                    sock.connect(listener.getsockname())
                except BlockingIOError:
                    pass
                holders.append(sock)
            time.sleep(0.2)
            emit({'event': 'held'})
            sys.stdin.read()
        elif op == 'sleep':
            time.sleep(step['s'])
        elif op == 'wait_go':
            # Holds still (requests queue up unread) until the test has set the client up.
            sys.stdin.readline()
    emit({'event': 'done'})


def step_backlog(steps):
    return 0 if any(s['op'] == 'hold' for s in steps) else 8


def main():
    global pb
    mode, proto_dir = sys.argv[1], sys.argv[2]
    sys.path.insert(0, proto_dir)
    import veltraRemote_pb2
    pb = veltraRemote_pb2
    if mode == 'client':
        run_client(int(sys.argv[3]), json.loads(sys.argv[4]))
    else:
        run_server(json.loads(sys.argv[3]))


if __name__ == '__main__':
    main()
