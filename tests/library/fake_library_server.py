#!/usr/bin/python3
"""A scripted network library server for the library tests.

Usage: fake_library_server.py <folder>

Listens on 127.0.0.1 (a free port, printed as "PORT <n>" on the first line of
standard output). Before each request it reads <folder>/scenario.json:

    {"version": 3, "paths": {"/api/login": [answer, answer, ...], ...}}

The n-th request to a path gets the n-th answer of its list (the last one
repeats); counts restart when "version" changes. An answer is one of
    {"json": <any JSON value>}          200 with that JSON text
    {"raw": "text", "status": 200}      that body, as UTF-8
    {"silent": true}                    no answer at all (the connection is held)
    {"close": true}                     the connection is closed without a reply
A path without answers gets 404 with an empty body.

A generated library answers the paths that have no answers of their own:

    {"library": {"spectra": N, "records": M, "points": P, "seed": S,
                 "fail": {"/api/spectrasync": [13]}}}

gives the spectra list, spectra-sync by the form's id, the detection-record
list and search-sync, made by library_generator.py (which tests import for
the expected values). The sync requests for the entries numbered in "fail"
(counting from 1 in list order) are closed without a reply, also when the
client tries again. The scenario file is read again only when
its bytes changed.

Every request is appended to <folder>/requests.jsonl before it is answered:
path, raw header lines, body text, whether the body ended with "&", and the
form decoded with urllib.parse.parse_qsl(strict_parsing=True) after removing
that one final "&" (or the parse error).
"""
import http.server
import json
import os
import socketserver
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import library_generator  # noqa: E402

folder = sys.argv[1]
lock = threading.Lock()
counts = {}
version_seen = [None]
scenario_cache = {"text": None, "scenario": {"version": None, "paths": {}}}


def load_scenario():
    # The file is small; it is parsed again only when its bytes changed.
    try:
        with open(os.path.join(folder, "scenario.json"), "rb") as f:
            text = f.read()
    except OSError:
        return {"version": None, "paths": {}}
    if text != scenario_cache["text"]:
        try:
            scenario_cache["scenario"] = json.loads(text.decode("utf-8"))
            scenario_cache["text"] = text
        except ValueError:
            return {"version": None, "paths": {}}
    return scenario_cache["scenario"]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        text = body.decode("utf-8", errors="replace")
        record = {
            "path": self.path,
            "headers": [line.rstrip("\r\n") for line in str(self.headers).splitlines() if line.strip()],
            "body": text,
            "trailing_amp": text.endswith("&"),
        }
        try:
            stripped = text[:-1] if text.endswith("&") else text
            record["form"] = urllib.parse.parse_qsl(stripped, keep_blank_values=True,
                                                    strict_parsing=True) if stripped else []
        except ValueError as error:
            record["form_error"] = str(error)

        with lock:
            scenario = load_scenario()
            if scenario.get("version") != version_seen[0]:
                version_seen[0] = scenario.get("version")
                counts.clear()
            answers = scenario.get("paths", {}).get(self.path, [])
            n = counts.get(self.path, 0)
            counts[self.path] = n + 1
            with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps(record, ensure_ascii=False) + "\n")

        library = scenario.get("library")
        if not answers and library:
            form = dict(record.get("form", []))
            if library_generator.entry_number(self.path, form) in library.get("fail", {}).get(self.path, []):
                self.close_connection = True
                return
            generated = library_generator.answer(self.path, form, library)
            if generated is not None:
                self.answer(200, json.dumps(generated).encode("utf-8"))
                return
        if not answers:
            self.answer(404, b"")
            return
        answer = answers[min(n, len(answers) - 1)]
        if answer.get("silent"):
            # Hold the connection until the client gives up.
            deadline = time.time() + 600
            while time.time() < deadline:
                time.sleep(0.05)
                try:
                    if self.connection.recv(1, 0x40) == b"":  # MSG_DONTWAIT: peer closed
                        return
                except BlockingIOError:
                    continue
                except OSError:
                    return
            return
        if answer.get("close"):
            self.close_connection = True
            return
        if "json" in answer:
            payload = json.dumps(answer["json"], ensure_ascii=False).encode("utf-8")
        else:
            payload = answer.get("raw", "").encode("utf-8")
        self.answer(answer.get("status", 200), payload)

    def answer(self, status, payload):
        self.send_response(status)
        self.send_header("Content-Type", "application/json;charset=utf-8")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)
        self.wfile.flush()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Ends when the test closes standard input.
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
