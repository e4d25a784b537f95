"""Shared helpers of the end-to-end tests: the built velmorant.scr as its own process under Wine in
the X server, driven with xdotool and read back from the screen and from the registry.

The run's environment (DISPLAY, WINEPREFIX, one wineserver) comes from scripts/wine-session.sh."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

SETTINGS_KEY = r"HKCU\Software\VB and VBA Program Settings\Velmorant"
# Where the display density of the programs started afterwards is set (LogPixels).
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
SCREEN_SIZE = (1024, 768)


def scr_path():
    """The built velmorant.scr. Without it a test fails: a skip would count as a pass in CTest."""
    path = os.environ.get("VELMORANT_SCR")
    if not path:
        raise AssertionError("VELMORANT_SCR is not set: run through ctest, or set it to the built velmorant.scr")
    if not os.path.isfile(path):
        raise AssertionError(f"VELMORANT_SCR names no file: {path}")
    return path


def take_foreground(keep_ms=5000):
    """Starts the second program (take_foreground.exe), whose window takes the foreground at once
    and keeps it for keep_ms; returns the Popen. Its exit code is 0 once its window was in front."""
    path = os.environ.get("VELMORANT_TAKE_FOREGROUND")
    if not path or not os.path.isfile(path):
        raise AssertionError(f"VELMORANT_TAKE_FOREGROUND names no built take_foreground.exe: {path}")
    return subprocess.Popen(["wine", path, str(keep_ms)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for_file_dialog_filled(timeout_ms=10000):
    """Returns once the file-open dialog shows its name field, its file types and a file list that
    has come to rest (dialog_filled.exe, which asks the dialog's own controls): a still screen alone
    can come before the shell has filled the list."""
    path = os.environ.get("VELMORANT_DIALOG_FILLED")
    if not path or not os.path.isfile(path):
        raise AssertionError(f"VELMORANT_DIALOG_FILLED names no built dialog_filled.exe: {path}")
    code = subprocess.run(["wine", path, str(timeout_ms)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=timeout_ms / 1000 + 30).returncode
    if code != 0:
        raise AssertionError("the file-open dialog " + ("never appeared" if code == 1 else "never filled its list"))


def repaint_preview_times(count=9):
    """Has the setup dialog's preview repaint itself count times (repaint_preview.exe); returns
    each repaint's seconds."""
    path = os.environ.get("VELMORANT_REPAINT_PREVIEW")
    if not path or not os.path.isfile(path):
        raise AssertionError(f"VELMORANT_REPAINT_PREVIEW names no built repaint_preview.exe: {path}")
    with tempfile.TemporaryDirectory(prefix="velmorant-repaint-") as folder:
        out = os.path.join(folder, "times.txt")
        code = subprocess.run(["wine", path, str(count), windows_path(out)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=300).returncode
        if code != 0:
            raise AssertionError("the preview " + ("was not found" if code == 1 else "did not repaint"))
        with open(out) as f:
            return [int(line) / 1e6 for line in f if line.strip()]


def windows_path(unix_path):
    """The path a Windows program sees for a file of this machine (Wine's Z: drive)."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def start_scr(*args):
    """Starts velmorant.scr with the given arguments; returns the Popen."""
    return subprocess.Popen(["wine", scr_path(), *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_exit(proc, timeout):
    """The exit code, or None if the process is still running after timeout seconds."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait(timeout=10)


# ---- registry --------------------------------------------------------------------------------

def reg_delete_all():
    run(["wine", "reg", "delete", SETTINGS_KEY, "/f"])


def reg_set(section, key, value):
    result = run(["wine", "reg", "add", SETTINGS_KEY + "\\" + section, "/v", key, "/t", "REG_SZ", "/d", value, "/f"])
    if result.returncode != 0:
        raise AssertionError(f"reg add failed: {result.stdout}{result.stderr}")


def reg_query(section, key):
    """(type, text) of the value, or None when it is missing."""
    result = run(["wine", "reg", "query", SETTINGS_KEY + "\\" + section, "/v", key])
    if result.returncode != 0:
        return None
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0] == key:
            return parts[1], (parts[2] if len(parts) > 2 else "")
    return None


# ---- screen and input ------------------------------------------------------------------------

class Screenshot:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.pixel(x, y) == colour)

    def bounding_box(self, colour):
        """(left, top, right, bottom) of the pixels of that colour, right and bottom exclusive."""
        xs, ys = [], []
        row = self.width * 3
        target = bytes(colour)
        for y in range(self.height):
            line = self.data[y * row:(y + 1) * row]
            start = 0
            while True:
                i = line.find(target, start)
                if i < 0:
                    break
                if i % 3 == 0:
                    xs.append(i // 3)
                    ys.append(y)
                start = i + 1
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def screenshot():
    """The whole X screen, read as binary PPM."""
    raw = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                         check=True).stdout
    # P6\n<w> <h>\n<max>\n<data>
    fields = []
    pos = 0
    while len(fields) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return Screenshot(width, height, raw[pos:pos + width * height * 3])


def save_screenshot(name):
    """Keeps a screenshot next to the test results, for a person to look at."""
    folder = os.environ.get("VELMORANT_SCREENSHOTS", tempfile.gettempdir())
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".png")
    subprocess.run(["import", "-silent", "-window", "root", path], check=False)
    return path


def xdotool(*args):
    return run(["xdotool", *[str(a) for a in args]])


def find_windows(name):
    """X window ids whose title is exactly name (visible ones only)."""
    result = xdotool("search", "--onlyvisible", "--name", f"^{name}$")
    return [int(w) for w in result.stdout.split()]


def wait_for(condition, timeout, step=0.1):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            return value
        time.sleep(step)


def wait_until_still(box=None, timeout=5, step=0.1):
    """Waits until two screenshots in a row agree (inside box, when given): whatever the program
    was drawing is drawn. Returns whether that happened in time."""
    def region(shot):
        x0, y0, x1, y1 = box or (0, 0, shot.width, shot.height)
        x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, shot.width), min(y1, shot.height)
        row = shot.width * 3
        return b"".join(shot.data[y * row + x0 * 3:y * row + x1 * 3] for y in range(y0, y1))
    last = [region(screenshot())]

    def same():
        now = region(screenshot())
        still, last[0] = now == last[0], now
        return still
    return wait_for(same, timeout, step)


def mouse_location():
    out = xdotool("getmouselocation", "--shell").stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("X", -1)), int(values.get("Y", -1))


def move_pointer(x, y):
    """Moves the X pointer and returns once it is there (xdotool's own --sync can wait 15 s when
    the pointer does not seem to move)."""
    xdotool("mousemove", x, y)
    return wait_for(lambda: mouse_location() == (x, y), 5, 0.05)


def wait_for_black_screen(timeout=10):
    def black():
        shot = screenshot()
        return shot.count((0, 0, 0), (0, 0, shot.width, shot.height)) == shot.width * shot.height
    return wait_for(black, timeout, 0.25)


DESKTOP = (51, 102, 153)


def paint_desktop():
    """Gives the X root window a colour of its own, so that a black screen is the saver's."""
    subprocess.run(["display", "-window", "root", "-size", "16x16", "xc:#336699"], capture_output=True, timeout=20)


def screen_is(colour):
    shot = screenshot()
    # Every 8th pixel of every 8th row: quick, and no picture hides between the samples.
    return all(shot.pixel(x, y) == colour for y in range(0, shot.height, 8) for x in range(0, shot.width, 8))


def slot_key(slot):
    """The settings key of slot 1 to 20."""
    names = ["One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve",
             "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"]
    return "Picture" + names[slot - 1]


def solid_bmp(folder, name, size, colour):
    """A one-colour BMP made with ImageMagick; returns its Windows path."""
    path = os.path.join(folder, name)
    w, h = size
    run(["convert", "-size", f"{w}x{h}", "xc:#%02X%02X%02X" % colour, "-type", "TrueColor", "BMP3:" + path],
        check=True)
    return windows_path(path)


def centred_box(size):
    """Where the saver puts a picture: each size halved on its own, as (left, top, right, bottom)."""
    w, h = size
    left, top = SCREEN_SIZE[0] // 2 - w // 2, SCREEN_SIZE[1] // 2 - h // 2
    return left, top, left + w, top + h


class ScrTestCase(unittest.TestCase):
    """Starts every test from an empty settings key and a pointer in a known place, and ends any
    copy of the program that a test left running."""

    def setUp(self):
        scr_path()
        # What a test killed at its timeout can have left in this prefix: a copy of the program or
        # the covering Notepad or the second program still running, another display density.
        run(["wine", "taskkill", "/f", "/im", "velmorant.scr", "/im", "notepad.exe", "/im", "take_foreground.exe",
             "/im", "dialog_filled.exe"])
        run(["wine", "reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f"])
        paint_desktop()
        reg_delete_all()
        move_pointer(700, 500)
        self.procs = []

    def tearDown(self):
        for proc in self.procs:
            stop(proc)
        reg_delete_all()

    def start(self, *args):
        proc = start_scr(*args)
        self.procs.append(proc)
        return proc

    def start_black(self, slots, speed="500"):
        """Starts the saver with these slots ({number: Windows path}) at this speed; returns the
        process and the seconds from its start to a black screen."""
        for number, path in slots.items():
            reg_set("PicturePath", slot_key(number), path)
        reg_set("ImageSpeed", "Speed", speed)
        started = time.monotonic()
        proc = self.start("/s")
        self.assertTrue(wait_for(lambda: screen_is((0, 0, 0)), 15, 0.02), "the screen did not turn black")
        return proc, time.monotonic() - started


class ParkedPictureCase(ScrTestCase):
    """A test case whose pictures are made once for its class, in a folder of their own
    (make_pictures, with cls.folder made), and whose tests start with the pointer where the saver
    parks it, at (0, 0): from there that is no movement."""

    folder_prefix = "velmorant-"

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix=cls.folder_prefix)
        cls.make_pictures()

    @classmethod
    def make_pictures(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def setUp(self):
        super().setUp()
        xdotool("mousemove", 0, 0)
