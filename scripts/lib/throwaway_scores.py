"""Throwaway PostgreSQL clusters and score service instances on loopback.

Used by scripts/scores, the service's tests and the benchmarks under bench/server. A cluster
lives in a temporary folder, runs as an unprivileged user (`nobody` when started as root, since
PostgreSQL refuses to run as root) and listens only on a unix socket inside its own folder, so
two runs never share a port. Everything started here is stopped by `Stack.close()` (also on
exit, on SIGINT and on SIGTERM), and the folder is removed.

A run that dies without closing (a test killed at its time limit) leaves its cluster behind,
since pg_ctl starts PostgreSQL in a session of its own. With COLORBALLS_SCORES_RUNS set to a
folder, every stack notes its folder there, and

    throwaway_scores.py --cleanup FOLDER

stops whatever the noted stacks left running (scripts/test does so when it ends). Services
started from the main thread die with the process that started them.
"""

import atexit
import ctypes
import glob
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PG_BIN = sorted(glob.glob("/usr/lib/postgresql/*/bin"))[-1] if glob.glob(
    "/usr/lib/postgresql/*/bin") else "/usr/lib/postgresql/15/bin"
DB_USER = "scores"
DB_NAME = "scores"


def _as_postgres_user():
    """The command prefix that drops root for PostgreSQL's own programs."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]


def _own(path):
    if os.geteuid() == 0:
        os.chown(path, 65534, 65534)


def _die_with_parent():
    """In the child before exec: SIGKILL when the starting process goes away."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def free_port():
    """A TCP port on 127.0.0.1 that is free now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Postgres:
    """One cluster (a primary, or a streaming standby of one)."""

    def __init__(self, root, name, settings=None, tcp_port=None):
        self.folder = os.path.join(root, name)
        self.data = os.path.join(self.folder, "data")
        self.sockets = os.path.join(self.folder, "socket")
        self.log = os.path.join(self.folder, "postgres.log")
        self.settings = dict(settings or {})
        self.tcp_port = tcp_port
        self.running = False
        os.makedirs(self.sockets)
        os.chmod(self.folder, 0o700)
        _own(self.folder)
        _own(self.sockets)

    def _run(self, args, **kw):
        return subprocess.run(_as_postgres_user() + args, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, cwd="/", **kw)

    def init(self):
        self._run([f"{PG_BIN}/initdb", "-D", self.data, "-U", DB_USER, "--auth=trust",
                   "--no-sync", "-E", "UTF8", "--locale=C"])
        return self

    def start(self, prefix=()):
        """`prefix` goes before pg_ctl (taskset -c ... pins the server and its backends)."""
        options = {
            "listen_addresses": "127.0.0.1" if self.tcp_port else "",
            "port": "5432",
            "unix_socket_directories": self.sockets,
            "max_connections": "200",
            "wal_level": "replica",
            "max_wal_senders": "4",
            "hot_standby": "on",
        }
        options.update(self.settings)
        opts = " ".join(f"-c {k}={v}" for k, v in options.items())
        if self.tcp_port:
            # Over TCP the port is the one given; the socket keeps 5432 in its own folder.
            opts = opts.replace("-c port=5432", f"-c port={self.tcp_port}")
        self._run(list(prefix) + [f"{PG_BIN}/pg_ctl", "-D", self.data, "-l", self.log, "-w",
                                  "-t", "30", "-o", opts, "start"])
        self.running = True
        return self

    def socket_port(self):
        return self.tcp_port or 5432

    def conninfo_socket(self, dbname=DB_NAME):
        return (f"host={self.sockets} port={self.socket_port()} user={DB_USER} "
                f"dbname={dbname} connect_timeout=2")

    def create_database(self):
        self._run([f"{PG_BIN}/createdb", "-h", self.sockets, "-p", str(self.socket_port()),
                   "-U", DB_USER, DB_NAME])
        return self

    def psql(self, sql, dbname=DB_NAME):
        """Runs SQL through psql (as the unprivileged user) and returns its unaligned output."""
        out = self._run([f"{PG_BIN}/psql", "-h", self.sockets, "-p", str(self.socket_port()),
                         "-U", DB_USER, "-d", dbname, "-X", "-A", "-t", "-v",
                         "ON_ERROR_STOP=1", "-c", sql])
        return out.stdout.strip()

    def stop(self, mode="fast"):
        if not self.running:
            return
        try:
            self._run([f"{PG_BIN}/pg_ctl", "-D", self.data, "-m", mode, "-w", "-t", "30",
                       "stop"])
        except subprocess.CalledProcessError:
            pass
        self.running = False

    def standby(self, root, name):
        """A streaming-replication standby of this cluster, made with pg_basebackup."""
        other = Postgres(root, name, self.settings)
        self._run([f"{PG_BIN}/pg_basebackup", "-h", self.sockets, "-p",
                   str(self.socket_port()), "-U", DB_USER, "-D", other.data, "-R",
                   "-X", "stream", "--no-sync"])
        return other


class Service:
    """One colorballs-scores process."""

    def __init__(self, binary, conninfo, key_file, args=(), standby=None, log=None, prefix=()):
        self.prefix = list(prefix)  # e.g. taskset -c 2,3
        self.binary = binary
        self.conninfo = conninfo
        self.key_file = key_file
        self.args = list(args)
        self.standby = standby
        self.log_path = log
        self.process = None
        self.url = None
        self.port = None

    def start(self, port=0):
        cmd = self.prefix + [self.binary, "--db", self.conninfo, "--key-file", self.key_file,
               "--port", str(port)] + self.args
        if self.standby:
            cmd += ["--standby-db", self.standby]
        log = open(self.log_path, "ab") if self.log_path else subprocess.DEVNULL
        # The death signal follows the thread that starts the child, so it is asked for only
        # from the main thread (a worker thread's end would kill the service with it).
        main = threading.current_thread() is threading.main_thread()
        self.process = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=log,
                                        preexec_fn=_die_with_parent if main else None)
        if log is not subprocess.DEVNULL:
            log.close()
        if self.log_path:
            with open(self.log_path[:-len(".log")] + ".pid", "w") as f:
                f.write(str(self.process.pid))
        line = self.process.stdout.readline().decode()
        if not line.startswith("listening on "):
            self.process.wait(timeout=10)
            raise RuntimeError(f"the service did not start (exit {self.process.returncode})")
        self.url = line.split()[-1]
        self.port = int(self.url.rsplit(":", 1)[1])
        return self

    def kill(self):
        """SIGKILL: no goodbye."""
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process and self.process.stdout:
            self.process.stdout.close()


class Stack:
    """A temporary folder with what was started in it, stopped and removed by close()."""

    _open = []

    def __init__(self, prefix="colorballs-scores-"):
        self.root = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.root, 0o711)
        runs = os.environ.get("COLORBALLS_SCORES_RUNS")
        self.note = None
        if runs and os.path.isdir(runs):
            self.note = os.path.join(runs, os.path.basename(self.root))
            with open(self.note, "w") as f:
                f.write(self.root)
        self.clusters = []
        self.services = []
        self.others = []  # Popen objects of helpers (haproxy, nginx, ...)
        Stack._open.append(self)

    def key_file(self):
        path = os.path.join(self.root, "signing.key")
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(os.urandom(32))
            os.chmod(path, 0o600)
        return path

    def primary(self, settings=None, tcp_port=None, prefix=()):
        pg = Postgres(self.root, f"pg{len(self.clusters)}", settings, tcp_port)
        self.clusters.append(pg)
        pg.init().start(prefix).create_database()
        return pg

    def standby_of(self, primary):
        pg = primary.standby(self.root, f"pg{len(self.clusters)}")
        self.clusters.append(pg)
        pg.start()
        return pg

    def service(self, binary, primary, args=(), standby=None, port=0, prefix=()):
        svc = Service(binary, primary.conninfo_socket(), self.key_file(), args,
                      standby.conninfo_socket() if standby else None,
                      os.path.join(self.root, f"service{len(self.services)}.log"), prefix)
        self.services.append(svc)
        svc.start(port)
        return svc

    def close(self):
        for svc in self.services:
            svc.stop()
        for p in self.others:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        for pg in reversed(self.clusters):
            pg.stop("immediate" if os.environ.get("SCORES_FAST_STOP") else "fast")
        self.services, self.clusters, self.others = [], [], []
        shutil.rmtree(self.root, ignore_errors=True)
        if self.note and os.path.exists(self.note):
            os.remove(self.note)
        if self in Stack._open:
            Stack._open.remove(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def cleanup(runs):
    """Stops every cluster and service the stacks noted in `runs` left running."""
    for note in glob.glob(os.path.join(runs, "*")):
        with open(note) as f:
            root = f.read().strip()
        for pidfile in glob.glob(os.path.join(root, "service*.pid")):
            try:
                os.kill(int(open(pidfile).read()), signal.SIGKILL)
            except (OSError, ValueError):
                pass
        for data in glob.glob(os.path.join(root, "pg*", "data")):
            if os.path.exists(os.path.join(data, "postmaster.pid")):
                subprocess.run(_as_postgres_user() + [f"{PG_BIN}/pg_ctl", "-D", data, "-m",
                                                      "immediate", "-w", "stop"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/")
                print(f"stopped a cluster left running in {data}", file=sys.stderr)
        shutil.rmtree(root, ignore_errors=True)
        os.remove(note)


def _close_all(*_):
    for stack in list(Stack._open):
        stack.close()


def _on_signal(number, _frame):
    # Only unwinds: the stacks close on the way out (their `with` blocks, or at exit). Closing
    # here could wait for a process whose wait() this signal interrupted, and hang on its lock.
    raise SystemExit(128 + number)


atexit.register(_close_all)
for _sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(_sig, _on_signal)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--cleanup":
        cleanup(sys.argv[2])
    else:
        sys.exit("usage: throwaway_scores.py --cleanup FOLDER")
