#!/usr/bin/python3
"""Network peers for the spectrometer dialogs' tests (standard library only).

  network_peer.py announce SOURCE DEST PORT HEX [HEX ...]
      sends each payload (hex) as one UDP datagram from SOURCE (an address of
      this machine, port chosen by the system) to DEST:PORT, in order; SO_BROADCAST
      is set, so DEST may be a broadcast address. Prints "sent" and ends.
  network_peer.py listen ADDRESS
      listens on TCP ADDRESS with a port chosen by the system, prints the port,
      and accepts and closes connections until killed.
"""
import socket
import sys


def announce(source, dest, port, payloads):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind((source, 0))
    for payload in payloads:
        s.sendto(bytes.fromhex(payload), (dest, int(port)))
    s.close()
    print("sent", flush=True)


def listen(address):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((address, 0))
    s.listen(16)
    print(s.getsockname()[1], flush=True)
    while True:
        conn, _ = s.accept()
        conn.close()


if __name__ == "__main__":
    if sys.argv[1] == "announce":
        announce(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        listen(sys.argv[2])
