"""Pictures in the display's own colours: with a colour profile published for the X display (the
root window's _ICC_PROFILE property, which Wine names to Windows programs as the monitor's
profile), the built saver and the setup dialog's preview show an untagged, an sRGB-tagged and a
ProPhoto picture as ImageMagick's colour management (Little CMS) converts them into that profile;
with no profile, a broken one or the sRGB one, every picture shows exactly as on an sRGB display."""
import ctypes
import os
import shutil
import subprocess
import tempfile

import harness
from harness import ScrTestCase
from test_colour import MadeForEachTest, ShownOnTheScreen, adobe_rgb_profile, distance, first_pixel, matrix_profile, srgb_profile
from test_setup import SetupDialogDriver
import test_slots

# A saturated colour that every space here holds apart from the others.
STORED = (40, 200, 60)
SIZE = (200, 100)


ADOBE_RGB = adobe_rgb_profile()
PROPHOTO = matrix_profile("ProPhoto", (0.7977, 0.2880, 0.0), (0.1352, 0.7119, 0.0), (0.0313, 0.0001, 0.8249), 461)


def publish_display_profile(data):
    """Sets (or with None removes) the X display's colour profile on the root window."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x11.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise RuntimeError("no X display")
    try:
        root = x11.XDefaultRootWindow(display)
        atom = x11.XInternAtom(display, b"_ICC_PROFILE", 0)
        if data is None:
            x11.XDeleteProperty(display, root, atom)
        else:
            xa_cardinal, prop_mode_replace = 6, 0
            x11.XChangeProperty(display, root, atom, xa_cardinal, 8, prop_mode_replace, data, len(data))
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


class DisplayColourFixtures(MadeForEachTest):
    def make_fixtures(self):
        publish_display_profile(None)
        self.folder = tempfile.mkdtemp(prefix="velmorant-display-")
        self.display_profile = self.write("display.icc", ADOBE_RGB)
        prophoto = self.write("prophoto.icc", PROPHOTO)
        colour = "xc:rgb(%d,%d,%d)" % STORED
        self.pictures = {"untagged": os.path.join(self.folder, "untagged.png"),
                         "srgb": os.path.join(self.folder, "srgb.png"),
                         "prophoto": os.path.join(self.folder, "prophoto.png")}
        subprocess.run(["convert", "-size", "%dx%d" % SIZE, colour, "-type", "TrueColor", self.pictures["untagged"]],
                       check=True)
        for kind, profile in (("srgb", srgb_profile()), ("prophoto", prophoto)):
            subprocess.run(["convert", "-size", "%dx%d" % SIZE, colour, "-type", "TrueColor", "+profile", "*",
                            "-profile", profile, self.pictures[kind]], check=True)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def in_the_display_profile(self, kind):
        """The picture's colour converted into the display profile by ImageMagick (Little CMS)."""
        path = self.pictures[kind]
        if kind == "untagged":
            return first_pixel(path, "-profile", srgb_profile(), "-profile", self.display_profile)
        return first_pixel(path, "-profile", self.display_profile)

    def remove_fixtures(self):
        publish_display_profile(None)
        shutil.rmtree(self.folder, ignore_errors=True)


class SaverInTheDisplaysColours(ShownOnTheScreen, DisplayColourFixtures, ScrTestCase):
    def test_every_picture_is_shown_in_the_colours_of_the_displays_profile(self):
        publish_display_profile(ADOBE_RGB)
        for kind, path in self.pictures.items():
            with self.subTest(kind):
                expected = self.in_the_display_profile(kind)
                self.assertGreater(distance(expected, first_pixel(path, "-profile", srgb_profile())), 10,
                                   "the fixture does not tell the display from sRGB")
                shown = self.shown_by_the_saver(path)
                self.assertLessEqual(distance(shown, expected), 2, f"{kind}: {shown} against {expected}")

    def test_no_profile_a_broken_one_and_the_srgb_one_leave_the_pixels_as_on_an_srgb_display(self):
        with open(srgb_profile(), "rb") as f:
            srgb = f.read()
        broken = ADOBE_RGB[:200]
        for name, profile in (("none", None), ("broken", broken), ("srgb", srgb)):
            with self.subTest(name):
                publish_display_profile(profile)
                shown = self.shown_by_the_saver(self.pictures["untagged"])
                self.assertEqual(shown, STORED, name)
                expected = first_pixel(self.pictures["prophoto"], "-profile", srgb_profile())
                shown = self.shown_by_the_saver(self.pictures["prophoto"])
                self.assertLessEqual(distance(shown, expected), 2, f"{name}: {shown} against {expected}")


class PreviewInTheDisplaysColours(ShownOnTheScreen, DisplayColourFixtures, SetupDialogDriver, ScrTestCase):
    choose_in_file_dialog = test_slots.SlotChoice.choose_in_file_dialog

    def test_the_preview_shows_an_untagged_picture_in_the_displays_colours(self):
        publish_display_profile(ADOBE_RGB)
        expected = self.in_the_display_profile("untagged")
        self.assertGreater(distance(expected, STORED), 10)
        shown = self.shown_in_the_preview(self.pictures["untagged"], expected)
        self.assertLessEqual(distance(shown, expected), 2, f"{shown} against {expected}")
