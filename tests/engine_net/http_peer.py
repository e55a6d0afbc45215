#!/usr/bin/env python3
"""A small real HTTP server for the network client's tests, on loopback and a free port.

Prints the port on its first line, then serves until its standard input closes:
    /echo        answers 200 with a JSON object: method, path, body, headers
    /status/N    answers status N with "Retry-After: 7" and the body "status N"
    /slow/MS     waits MS milliseconds, then answers 200 "late"
    /big/N       answers N bytes of "x"
"""

import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, extra=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        parts = self.path.strip("/").split("/")
        if parts[0] == "echo":
            headers = {k.lower(): v for k, v in self.headers.items()}
            self.answer(200, json.dumps({"method": self.command, "path": self.path,
                                         "body": body, "headers": headers}))
        elif parts[0] == "status" and len(parts) == 2:
            status = int(parts[1])
            self.answer(status, "status %d" % status, [("Retry-After", "7")])
        elif parts[0] == "slow" and len(parts) == 2:
            time.sleep(int(parts[1]) / 1000.0)
            self.answer(200, "late")
        elif parts[0] == "big" and len(parts) == 2:
            self.answer(200, b"x" * int(parts[1]))
        else:
            self.answer(404, "unknown")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # the test closes it (or goes away) to stop the server
    server.shutdown()


if __name__ == "__main__":
    main()
