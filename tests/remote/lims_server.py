#!/usr/bin/python3
"""A stand-in LIMS for the tests, on 127.0.0.1 at a port of the system's choice.

    lims_server.py STATUS     answers every POST with the HTTP status (200, 500, ...)
    lims_server.py silent     accepts connections and never answers

Prints {"port": N} first, then one JSON line per request: method, path, Content-Type and body.
Runs until its standard input closes."""
import http.server
import json
import socket
import sys
import threading


def emit(event):
    print(json.dumps(event), flush=True)


class Handler(http.server.BaseHTTPRequestHandler):
    status = 200

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length)
        emit({'method': self.command, 'path': self.path,
              'content_type': self.headers.get('Content-Type'), 'body': body.decode('utf-8')})
        reply = b'{"code":0,"msg":"ok"}'
        self.send_response(Handler.status)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def main():
    mode = sys.argv[1]
    if mode == 'silent':
        listener = socket.socket()
        listener.bind(('127.0.0.1', 0))
        listener.listen(8)
        emit({'port': listener.getsockname()[1]})
        held = []

        def accept():
            while True:
                conn, _ = listener.accept()
                held.append(conn)
                emit({'accepted': True})
        threading.Thread(target=accept, daemon=True).start()
    else:
        Handler.status = int(mode)
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        emit({'port': server.server_address[1]})
        threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == '__main__':
    main()
