"""A desk with several monitors for the end-to-end tests: Xephyr with one Xinerama head per monitor,
run on an Xvfb of its own, and a Wine prefix of its own with its own wineserver, whose X11 driver
takes the monitor layout from the Xinerama heads (the first head is the primary monitor).

The rig never uses the run's display or prefix: while it is up, DISPLAY and WINEPREFIX of this
process point at the rig, so that the harness's helpers (start_scr, screenshot, xdotool, the
registry) work on it unchanged."""
import ctypes
import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import time

WINE_ENV = {
    "WINEARCH": "win32",
    "WINEDEBUG": "-all",
    # No Mono or Gecko installer dialogs in a fresh prefix.
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
}
# Display numbers well away from those that scripts/wine-session.sh picks (90 and up).
DISPLAY_RANGE = range(300, 900)
LOCK_DIR = tempfile.gettempdir()


def _die_with_parent():
    """In the child, before exec: the X servers end when the test process ends, however it ends."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def _answers(display, timeout):
    """Whether an X server answers on display within timeout seconds."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
            return True
        time.sleep(0.1)
    return False


class XServer:
    """An X server on a display number of its own. The number is held by a lock file of ours (so
    that two rigs never try the same one) on top of the server's own /tmp/.X<n>-lock; a server that
    does not come up, or does not answer, is stopped and the next free number is tried."""

    def __init__(self, argv, env=None, attempts=12):
        self.argv, self.env, self.attempts = argv, env, attempts
        self.proc = None
        self.display = None
        self._lock = None

    def start(self, check=None):
        """Starts the server; check(display) may refuse one that answers but is not as asked."""
        numbers = list(DISPLAY_RANGE)
        random.shuffle(numbers)
        tried = []
        for n in numbers:
            if len(tried) >= self.attempts:
                break
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            lock = open(os.path.join(LOCK_DIR, f"velmorant-display-{n}.lock"), "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                lock.close()
                continue
            tried.append(n)
            display = f":{n}"
            proc = subprocess.Popen([a.replace("{display}", display) for a in self.argv], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
            up = _answers(display, 10) and proc.poll() is None
            if up and (check is None or check(display)):
                self.proc, self.display, self._lock = proc, display, lock
                return display
            _stop(proc)
            lock.close()
        raise RuntimeError(f"no X server came up for {self.argv[0]} (displays tried: {tried})")

    def stop(self):
        if self.proc:
            _stop(self.proc)
            self.proc = None
        if self._lock:
            self._lock.close()
            self._lock = None


def _stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=10)


def xinerama_heads(display):
    """The heads of the display as [(left, top, width, height)], in Xinerama's order."""
    out = subprocess.run(["xdpyinfo", "-display", display, "-ext", "XINERAMA"], capture_output=True,
                         text=True).stdout
    return [(int(m[3]), int(m[4]), int(m[1]), int(m[2]))
            for m in re.finditer(r"head #\d+: (\d+)x(\d+) @ (-?\d+),(-?\d+)", out)]


def side_by_side(sizes):
    """Where Xephyr puts heads of these sizes with +xinerama: left to right, tops aligned."""
    heads, left = [], 0
    for width, height in sizes:
        heads.append((left, 0, width, height))
        left += width
    return heads


class MonitorRig:
    """Monitors of the given sizes, side by side from left to right; the first is the primary."""

    def __init__(self, sizes):
        self.sizes = list(sizes)
        self.heads = side_by_side(self.sizes)
        self.host = None
        self.desk = None
        self.prefix = None
        self.env = None
        self._saved = {}

    # ---- the rig's own X servers and Wine ----------------------------------------------------

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        width = sum(w for w, _ in self.sizes)
        height = max(h for _, h in self.sizes)
        self.host = XServer(["Xvfb", "{display}", "-screen", "0", f"{width}x{height}x24", "-noreset", "-nolisten",
                             "tcp"])
        host_display = self.host.start()

        screens = []
        for w, h in self.sizes:
            screens += ["-screen", f"{w}x{h}"]
        # -noreset: the pointer must stay where the tests put it between clients.
        self.desk = XServer(["Xephyr", "{display}", "+xinerama", *screens, "-noreset", "-nolisten", "tcp"],
                            env={**os.environ, "DISPLAY": host_display})
        self.desk.start(check=lambda d: xinerama_heads(d) == self.heads)

        self.prefix = tempfile.mkdtemp(prefix="velmorant-monitors-")
        self.env = {**os.environ, **WINE_ENV, "DISPLAY": self.desk.display, "WINEPREFIX": self.prefix}
        self._make_prefix()
        # One server for the rig, and Wine's background processes started with their output going
        # nowhere (started by a test, they would hold its output pipe open).
        self._wine(["wineserver", "-p"])
        self._wine(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL)

    def _make_prefix(self):
        template = os.environ.get("VELMORANT_TEMPLATE_PREFIX")
        clone = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "clone-prefix.sh")
        if template and os.path.isfile(os.path.join(template, "system.reg")) and os.path.isfile(clone):
            self._wine(["bash", clone, template, self.prefix], check=True)
        else:
            self._wine(["wineboot", "-i"], check=True)
            self._wine(["wineserver", "-w"])
        # Monitors from the Xinerama heads; a crash fails at once instead of waiting in the
        # debugger's dialog; windows go the moment they are destroyed.
        for key, name, kind, value in [(r"HKCU\Software\Wine\X11 Driver", "UseXRandR", "REG_SZ", "N"),
                                       (r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N"),
                                       (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0")]:
            self._wine(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f"], check=True)
        # The X11 driver reads its settings when the prefix's desktop process starts: start afresh.
        self._wine(["wineserver", "-k"])
        self._wine(["wineserver", "-w"])

    def _wine(self, argv, check=False, **kwargs):
        # Output into a file, never a pipe: a wineserver or a background process that the command
        # starts keeps its output open long after the command has ended.
        with tempfile.TemporaryFile() as errors:
            result = subprocess.run(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=errors, **kwargs)
            if check and result.returncode != 0:
                errors.seek(0)
                text = errors.read().decode(errors="replace")[-500:]
                raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): {text}")
        return result

    def stop(self):
        if self.env:
            self._wine(["wineserver", "-k"])
            self._wine(["wineserver", "-w"])
            self.env = None
        if self.prefix:
            shutil.rmtree(self.prefix, ignore_errors=True)
            self.prefix = None
        for server in (self.desk, self.host):
            if server:
                server.stop()
        self.desk = self.host = None

    # ---- this process on the rig -------------------------------------------------------------

    def enter(self):
        """Points this process's DISPLAY and Wine variables at the rig."""
        for name in ["DISPLAY", "WINEPREFIX", *WINE_ENV]:
            self._saved[name] = os.environ.get(name)
            os.environ[name] = self.env[name]

    def leave(self):
        for name, value in self._saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self._saved = {}

