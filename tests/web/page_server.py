#!/usr/bin/env python3
"""Serves the browser build's page folder on 127.0.0.1 and collects what a test page posts.

    page_server.py [--port N] FOLDER

GET serves the files of FOLDER (never anything outside it), as the .br or .gz file beside one
when the browser accepts that encoding, with the cache lifetimes a real server should give
(README: a year for names that carry their content's hash, a check every time for the rest).
POST /report?step=S&kind=K keeps
the body; GET /reports lists what was kept, as JSON ({"S/K": [texts...]}). Port 0 picks a free
port; the chosen one is printed as the first line of output. The server counts the bytes of
every file it sends (`Reports.sent()`), whoever asked for it (the page or its service worker).
"""
import argparse
import http.server
import json
import os
import re
import sys
import threading
import urllib.parse

MAX_REPORT = 32 * 1024 * 1024
# colorballs.0123456789ab.wasm: the name changes with the content.
HASHED_NAME = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def cache_control(path):
    if HASHED_NAME.search(path):
        return "public, max-age=31536000, immutable"
    return "no-cache"  # the page, its manifest and its service worker: always checked


class Reports:
    def __init__(self):
        self.lock = threading.Lock()
        self.items = {}
        self.bytes_sent = {}

    def count(self, path, size):
        with self.lock:
            self.bytes_sent[path] = self.bytes_sent.get(path, 0) + size

    def sent(self):
        """Bytes of each file sent so far (as sent: compressed where it was), by path."""
        with self.lock:
            return dict(self.bytes_sent)

    def add(self, key, text):
        with self.lock:
            self.items.setdefault(key, []).append(text)

    def snapshot(self):
        with self.lock:
            return {key: list(texts) for key, texts in self.items.items()}


def make_handler(folder, reports):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          ".wasm": "application/wasm", ".js": "text/javascript",
                          ".data": "application/octet-stream", ".svg": "image/svg+xml",
                          ".webmanifest": "application/manifest+json"}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

        def send_head(self):
            path = self.translate_path(self.path)
            if os.path.isdir(path):
                index = os.path.join(path, "index.html")
                if not urllib.parse.urlsplit(self.path).path.endswith("/") or not os.path.isfile(
                        index):
                    return super().send_head()  # a redirect to the folder's own address
                path = index
            accepted = self.headers.get("Accept-Encoding", "")
            for encoding, suffix in ENCODINGS:
                if re.search(rf"\b{encoding}\b", accepted) and os.path.isfile(path + suffix):
                    try:
                        f = open(path + suffix, "rb")
                    except OSError:
                        break
                    # A validator, so that a browser checking its copy gets 304 and no body.
                    status = os.fstat(f.fileno())
                    tag = f'"{status.st_mtime_ns:x}-{status.st_size:x}-{encoding}"'
                    if tag in re.split(r"\s*,\s*", self.headers.get("If-None-Match", "")):
                        f.close()
                        self.send_response(304)
                        self.send_header("ETag", tag)
                        self.end_headers()
                        return None
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Encoding", encoding)
                    self.send_header("ETag", tag)
                    self.send_header("Content-Length", str(status.st_size))
                    self.end_headers()
                    return f
            return super().send_head()

        def copyfile(self, source, outputfile):
            start = source.tell()
            super().copyfile(source, outputfile)
            reports.count(urllib.parse.urlsplit(self.path).path, source.tell() - start)

        def end_headers(self):
            self.send_header("Cache-Control", cache_control(urllib.parse.urlsplit(self.path).path))
            self.send_header("Vary", "Accept-Encoding")
            super().end_headers()

        def do_GET(self):
            if urllib.parse.urlsplit(self.path).path == "/reports":
                body = json.dumps(reports.snapshot()).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            super().do_GET()

        def do_POST(self):
            parts = urllib.parse.urlsplit(self.path)
            length = int(self.headers.get("Content-Length") or 0)
            if parts.path != "/report" or length < 0 or length > MAX_REPORT:
                self.send_error(404 if parts.path != "/report" else 413)
                return
            query = urllib.parse.parse_qs(parts.query)
            key = query.get("step", [""])[0] + "/" + query.get("kind", [""])[0]
            reports.add(key, self.rfile.read(length).decode("utf-8", "replace"))
            self.send_response(204)
            self.end_headers()

    return Handler


def start(folder, port=0):
    """Starts a server in a thread; returns (server, reports)."""
    reports = Reports()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             make_handler(os.path.abspath(folder), reports))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, reports


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8030)
    parser.add_argument("folder")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"page_server.py: no index.html in {args.folder}")
    server, _ = start(args.folder, args.port)
    print(server.server_address[1], flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()
