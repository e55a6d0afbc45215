"""The DevTools protocol of a Chromium started with --remote-debugging-pipe.

Chromium reads commands from its file descriptor 3 and writes answers and events to 4, each a
JSON text ended by a NUL byte. No port is opened, so nothing can clash with another run.
"""
import json
import os
import threading
import time


class ProtocolError(RuntimeError):
    pass


class Pipe:
    """Both ends of the protocol pipe on the test's side, and the ends for the browser."""

    def __init__(self):
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        # The browser's ends become its fds 3 and 4; kept above them here so dup2 cannot
        # overwrite one with the other.
        self.child_read = _high(to_browser_r)
        self.child_write = _high(from_browser_w)
        self.write_fd = to_browser_w
        self.read_fd = from_browser_r

    def child_setup(self):
        """Runs in the browser's process before it starts: its ends as fds 3 and 4."""
        os.dup2(self.child_read, 3)
        os.dup2(self.child_write, 4)

    def close_child_ends(self):
        os.close(self.child_read)
        os.close(self.child_write)


def _high(fd):
    import fcntl
    high = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
    os.close(fd)
    return high


class Connection:
    """Sends commands (to the browser or to an attached page's session) and keeps events."""

    def __init__(self, pipe):
        self.pipe = pipe
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self.next_id = 1
        self.answers = {}
        self.events = []
        self.closed = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self.pipe.read_fd, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self.lock:
                    self.closed = True
                    self.changed.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                text, buffer = buffer.split(b"\0", 1)
                message = json.loads(text)
                with self.lock:
                    if "id" in message:
                        self.answers[message["id"]] = message
                    else:
                        self.events.append(message)
                    self.changed.notify_all()

    def send(self, method, params=None, session=None, timeout=30):
        with self.lock:
            number = self.next_id
            self.next_id += 1
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.pipe.write_fd, data):]
        deadline = time.monotonic() + timeout
        with self.lock:
            while number not in self.answers:
                left = deadline - time.monotonic()
                if left <= 0 or self.closed:
                    raise ProtocolError(f"{method}: no answer")
                self.changed.wait(left)
            answer = self.answers.pop(number)
        if "error" in answer:
            raise ProtocolError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def wait_event(self, method, timeout=30, session=None, where=None):
        """The first event `method` (of `session`) that `where` accepts, kept or to come."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for event in self.events:
                    if event.get("method") == method and (
                            session is None or event.get("sessionId") == session) and (
                            where is None or where(event.get("params", {}))):
                        self.events.remove(event)
                        return event.get("params", {})
                left = deadline - time.monotonic()
                if left <= 0 or self.closed:
                    raise ProtocolError(f"no event {method} within {timeout} s")
                self.changed.wait(left)

    def close(self):
        for fd in (self.pipe.write_fd, self.pipe.read_fd):
            try:
                os.close(fd)
            except OSError:
                pass


class Page:
    """The browser's first page, attached for commands."""

    def __init__(self, connection):
        self.connection = connection
        deadline = time.monotonic() + 30
        while True:
            targets = connection.send("Target.getTargets")["targetInfos"]
            pages = [t for t in targets if t["type"] == "page"]
            if pages or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        if not pages:
            raise ProtocolError("the browser shows no page")
        self.target = pages[0]["targetId"]
        self.session = connection.send("Target.attachToTarget",
                                       {"targetId": self.target, "flatten": True})["sessionId"]

    def send(self, method, params=None, timeout=30):
        return self.connection.send(method, params, session=self.session, timeout=timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, interval=0.05):
        """Waits until `expression` is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except ProtocolError:
                value = None  # a page between two documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise ProtocolError(f"never true within {timeout} s: {expression}")
            time.sleep(interval)

    def touch(self, x, y, hold=0.05):
        """A tap of one finger at (x, y) in CSS pixels of the viewport."""
        point = [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(hold)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def click(self, x, y, hold=0.05):
        """A left mouse click at (x, y) in CSS pixels of the viewport."""
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1})
            time.sleep(hold)
