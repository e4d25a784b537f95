"""Photos in the colours they were taken in: the built saver, and the setup dialog's preview, show a
JPEG, PNG or TIFF made by ImageMagick with an embedded Adobe RGB profile in sRGB, as ImageMagick's
own colour management (Little CMS) converts it to the sRGB profile of the Wine prefix; a picture
without a profile shows as stored."""
import os
import re
import shutil
import struct
import subprocess
import tempfile

import harness
from harness import ScrTestCase, wait_exit, wait_for, xdotool
from test_setup import FRAMES, IMAGE1, SetupDialogDriver, slot_button
import test_slots

STORED = (127, 30, 137)
SIZE = (200, 100)


def matrix_profile(description, red, green, blue, gamma_256):
    """A version-2 matrix/TRC RGB display profile: D50-adapted colorants and one gamma curve."""
    def xyz(x, y, z):
        return b"XYZ \0\0\0\0" + struct.pack(">iii", *(round(v * 65536) for v in (x, y, z)))
    curve = b"curv\0\0\0\0" + struct.pack(">IH", 1, gamma_256) + b"\0\0"
    text = description.encode() + b"\0"
    tags = [(b"wtpt", xyz(0.9642, 1.0, 0.8249)), (b"rXYZ", xyz(*red)), (b"gXYZ", xyz(*green)),
            (b"bXYZ", xyz(*blue)), (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve),
            (b"desc", b"desc\0\0\0\0" + struct.pack(">I", len(text)) + text + b"\0" * 79)]
    table, data = b"", b""
    start = 128 + 4 + 12 * len(tags)
    for signature, body in tags:
        table += signature + struct.pack(">II", start + len(data), len(body))
        data += body + b"\0" * (-len(body) % 4)
    size = start + len(data)
    header = struct.pack(">I4sI4s4s4s", size, b"none", 0x02100000, b"mntr", b"RGB ", b"XYZ ") + b"\0" * 12
    header += b"acsp" + b"\0" * 28 + struct.pack(">iii", 63190, 65536, 54061)
    header += b"\0" * (128 - len(header))
    return header + struct.pack(">I", len(tags)) + table + data


def adobe_rgb_profile():
    """A version-2 Adobe RGB (1998) profile: D50-adapted colorants and a gamma of 563/256."""
    return matrix_profile("Adobe RGB", (0.609741, 0.311111, 0.019470), (0.205276, 0.625671, 0.060867),
                          (0.149185, 0.063217, 0.744568), 563)


def first_pixel(path, *options):
    """The first pixel of a picture as ImageMagick reads it, after the options given."""
    out = subprocess.run(["convert", path, *options, "-depth", "8", "txt:-"], capture_output=True, text=True,
                         check=True).stdout
    return tuple(int(v) for v in re.search(r"^0,0: \((\d+),(\d+),(\d+)", out, re.M).groups())


def srgb_profile():
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32", "spool", "drivers", "color",
                        "srgb color space profile.icm")


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


class MadeForEachTest:
    """Fixtures made before each test case and removed after it (make_fixtures, remove_fixtures): a
    mixin before the test case class."""

    def setUp(self):
        super().setUp()
        self.make_fixtures()

    def tearDown(self):
        super().tearDown()
        self.remove_fixtures()


class ShownOnTheScreen:
    """What the built program puts on the screen for a picture: the saver and the preview."""

    def shown_by_the_saver(self, path):
        """The colour at the screen's centre once the saver has put the picture up."""
        harness.reg_set("PicturePath", "PictureOne", harness.windows_path(path))
        harness.reg_set("ImageSpeed", "Speed", "1000")
        self.assertTrue(harness.move_pointer(0, 0))
        saver = self.start("/s")
        centre = (harness.SCREEN_SIZE[0] // 2, harness.SCREEN_SIZE[1] // 2)
        seen = []

        def shown():
            # The saver's black screen, and the picture on it.
            shot = harness.screenshot()
            seen.append(shot.pixel(*centre))
            return saver.poll() is not None or (shot.pixel(4, 4) == (0, 0, 0) and seen[-1] != (0, 0, 0))

        self.assertTrue(wait_for(shown, 15, 0.2) and saver.poll() is None, "the saver did not show the picture")
        harness.save_screenshot("colour-saver")
        harness.stop(saver)
        return seen[-1]

    def shown_in_the_preview(self, path, expected):
        """The colour at the preview's centre once the picture chosen for slot 2 is in it (waiting
        a while for the expected one), the dialog closed after."""
        proc, dialog = self.open("/c")
        self.click(dialog.centre(slot_button(2), FRAMES["Frame1"]))
        self.choose_in_file_dialog(harness.windows_path(path))
        x0, y0, x1, y1 = dialog.rect(IMAGE1, FRAMES["Frame2"])
        centre = ((x0 + x1) // 2, (y0 + y1) // 2)
        wait_for(lambda: distance(harness.screenshot().pixel(*centre), expected) <= 2, 5, 0.2)
        harness.save_screenshot("colour-preview")
        shown = harness.screenshot().pixel(*centre)
        xdotool("key", "alt+F4")
        wait_exit(proc, 10)
        return shown


class ColourFixtures(MadeForEachTest):
    def make_fixtures(self):
        self.folder = tempfile.mkdtemp(prefix="velmorant-colour-")
        profile = os.path.join(self.folder, "adobe.icc")
        with open(profile, "wb") as f:
            f.write(adobe_rgb_profile())
        self.pictures = {}
        for kind in ("jpg", "png", "tif"):
            path = os.path.join(self.folder, f"adobe.{kind}")
            subprocess.run(["convert", "-size", "%dx%d" % SIZE, "xc:rgb(%d,%d,%d)" % STORED, "-type", "TrueColor",
                            "-quality", "100", "-profile", profile, path], check=True)
            self.pictures[kind] = path
        self.untagged = os.path.join(self.folder, "plain.jpg")
        subprocess.run(["convert", "-size", "%dx%d" % SIZE, "xc:rgb(%d,%d,%d)" % STORED, "-quality", "100",
                        self.untagged], check=True)

    def remove_fixtures(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class SaverColours(ShownOnTheScreen, ColourFixtures, ScrTestCase):
    def test_an_embedded_adobe_rgb_profile_is_shown_in_srgb(self):
        for kind, path in self.pictures.items():
            with self.subTest(kind):
                expected = first_pixel(path, "-profile", srgb_profile())
                stored = first_pixel(path)
                self.assertGreater(distance(expected, stored), 10, "the fixture does not tell the spaces apart")
                shown = self.shown_by_the_saver(path)
                self.assertLessEqual(distance(shown, expected), 2, f"{kind}: {shown} against {expected}")

    def test_a_picture_without_a_profile_shows_as_stored(self):
        shown = self.shown_by_the_saver(self.untagged)
        self.assertLessEqual(distance(shown, first_pixel(self.untagged)), 1, shown)


class PreviewColours(ShownOnTheScreen, ColourFixtures, SetupDialogDriver, ScrTestCase):
    choose_in_file_dialog = test_slots.SlotChoice.choose_in_file_dialog

    def test_the_preview_shows_an_embedded_profile_in_srgb(self):
        path = self.pictures["jpg"]
        expected = first_pixel(path, "-profile", srgb_profile())
        shown = self.shown_in_the_preview(path, expected)
        self.assertLessEqual(distance(shown, expected), 2, f"{shown} against {expected}")
