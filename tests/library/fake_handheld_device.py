#!/usr/bin/python3
"""A handheld spectrometer that takes the library upload, for the library page's tests.

Usage: fake_handheld_device.py <folder> <mode>

Listens on 127.0.0.1 (a free port, printed as "PORT <n>" on the first line of standard
output). Every request's raw bytes (request line, headers and body) are appended to
<folder>/request-<n>.bin before it is answered. mode: "200" or "500" answers with that
status, "close" closes the connection without a reply, "silent" holds it without one.
Ends when the test closes standard input.
"""
import os
import socket
import sys
import threading
import time

folder, mode = sys.argv[1], sys.argv[2]
count = [0]
lock = threading.Lock()


def serve(conn):
    data = b""
    with conn:
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                return
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(body) < length:
            chunk = conn.recv(65536)
            if not chunk:
                break
            body += chunk
        with lock:
            count[0] += 1
            with open(os.path.join(folder, "request-%d.bin" % count[0]), "wb") as f:
                f.write(head + b"\r\n\r\n" + body)
        if mode == "close":
            return
        if mode == "silent":
            time.sleep(600)
            return
        reply = b"stored" if mode == "200" else b"refused"
        status = b"200 OK" if mode == "200" else b"500 Internal Server Error"
        conn.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Length: " + str(len(reply)).encode() +
                     b"\r\nConnection: close\r\n\r\n" + reply)


def main():
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)

    def accept():
        while True:
            conn, _ = server.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
