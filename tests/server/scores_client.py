"""A small HTTP client for the score service's tests and benchmarks (python3 standard library)."""

import http.client
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
import throwaway_scores  # noqa: E402,F401


# Rate limits no test or benchmark reaches, for the runs that are not about limits.
OPEN_LIMITS = []
for _name in ["address", "register", "games", "submissions", "nickname"]:
    OPEN_LIMITS += ["--limit", f"{_name}=100000000/100000000"]


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.text = body
        try:
            self.json = json.loads(body) if body else None
        except ValueError:
            self.json = None

    def __repr__(self):
        return f"<{self.status} {self.text[:200]}>"


class Client:
    def __init__(self, url, timeout=10):
        host, port = url.split("//", 1)[1].rsplit(":", 1)
        self.host, self.port, self.timeout = host, int(port), timeout

    def call(self, method, path, body=None, auth=None, headers=None, raw=None):
        """`body` is sent as JSON, `raw` as the bytes given."""
        conn = http.client.HTTPConnection(self.host, self.port, timeout=self.timeout)
        try:
            h = {"Content-Type": "application/json"}
            if auth:
                h["Authorization"] = auth
            h.update(headers or {})
            data = raw if raw is not None else (
                None if body is None else json.dumps(body, ensure_ascii=False).encode())
            conn.request(method, path, body=data, headers=h)
            r = conn.getresponse()
            return Reply(r.status, {k.lower(): v for k, v in r.getheaders()},
                         r.read().decode("utf-8", "replace"))
        finally:
            conn.close()

    def register(self, nickname=None):
        r = self.call("POST", "/v1/players", {} if nickname is None else {"nickname": nickname})
        assert r.status == 201, r
        return f"Bearer {r.json['player_id']}.{r.json['secret']}", r.json

    def start_game(self, auth, mode="Easy"):
        r = self.call("POST", "/v1/games", {"mode": mode}, auth=auth)
        assert r.status == 201, r
        return r.json
