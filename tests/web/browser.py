"""Headless Chromium for the page tests: started on an address, stopped when done."""
import os
import shutil
import signal
import subprocess
import tempfile

import cdp


def find_chromium():
    """The browser: $CHROMIUM, else chromium (or chromium-browser) on PATH."""
    for candidate in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    return None


class Browser:
    """One headless Chromium with a fresh profile, showing `url` in a window of `size`.

    `density` sets the device's pixels per CSS pixel; with `protocol` the DevTools protocol is
    open on a pipe (`self.page` is the page's session, `self.protocol` the browser's)."""

    def __init__(self, url, size=(540, 960), log_path=None, autoplay=True, density=None,
                 protocol=False, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="cb-chromium-")
        self.protocol = None
        self.page = None
        command = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic",
                   "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync",
                   "--enable-logging=stderr", "--v=0",
                   f"--user-data-dir={self.profile}", f"--window-size={size[0]},{size[1]}"]
        if autoplay:
            # The page's sound starts at once instead of waiting for a tap.
            command.append("--autoplay-policy=no-user-gesture-required")
        if density is not None:
            command.append(f"--force-device-scale-factor={density}")
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to start as root without it
        pipe = cdp.Pipe() if protocol else None
        if pipe:
            command.append("--remote-debugging-pipe")
        command.extend(extra_args)
        command.append(url)
        self.log = open(log_path or os.devnull, "wb")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True,
                                        preexec_fn=pipe.child_setup if pipe else None,
                                        # fds 3 and 4 are made in preexec_fn; the game's own
                                        # are not inheritable anyway
                                        close_fds=not pipe)
        if pipe:
            pipe.close_child_ends()
            self.protocol = cdp.Connection(pipe)
            try:
                self.page = cdp.Page(self.protocol)
            except cdp.ProtocolError:
                self.close()
                raise

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        if self.protocol:
            self.protocol.close()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
