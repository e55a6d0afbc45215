"""Headless Chromium for the page tests: started on an address, stopped when done."""
import os
import shutil
import signal
import subprocess
import tempfile


def find_chromium():
    """The browser: $CHROMIUM, else chromium (or chromium-browser) on PATH."""
    for candidate in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    return None


class Browser:
    """One headless Chromium with a fresh profile, showing `url` in a window of `size`."""

    def __init__(self, url, size=(540, 960), log_path=None, autoplay=True):
        self.profile = tempfile.mkdtemp(prefix="cb-chromium-")
        command = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic",
                   "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync",
                   "--enable-logging=stderr", "--v=0",
                   f"--user-data-dir={self.profile}", f"--window-size={size[0]},{size[1]}"]
        if autoplay:
            # The page's sound starts at once instead of waiting for a tap.
            command.append("--autoplay-policy=no-user-gesture-required")
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to start as root without it
        command.append(url)
        self.log = open(log_path or os.devnull, "wb")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
