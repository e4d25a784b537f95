"""Pictures of a container the program does not read itself, through whatever WIC codec Windows has:
the test codec (tests/win32/codec), registered in the prefix with regsvr32 as a codec is on Windows,
stands for the HEIF and WebP decoders that Wine lacks. With it the built saver shows such a picture
centred, turned as the orientation in its metadata says, and (the saver and the preview) in the
colours of its colour context as ImageMagick converts the same profile; a picture one over the caps
is refused before the codec copies a pixel, and the next slot follows. Without it, the same file is an
unreadable picture: black, then the next slot."""
import os
import shutil
import struct
import subprocess
import tempfile
import time

import harness
from harness import ScrTestCase, centred_box, reg_set, slot_key, solid_bmp, wait_exit, wait_for, xdotool
from test_colour import STORED, SIZE, ShownOnTheScreen, adobe_rgb_profile, distance, first_pixel, srgb_profile
from test_setup import FRAMES, IMAGE1, SetupDialogDriver, slot_button
import test_slots

SIGNATURE = b"VTC\x1a\r\n\xb7\x00"
VT_UI2 = 18
RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
STORED_SIZE = (160, 80)
# The quadrant seen at the upright picture's top left, top right, bottom left and bottom right for
# each orientation value, as EXIF numbers them; stored red, green / blue, yellow.
TURNS = {1: (RED, GREEN, BLUE, YELLOW), 2: (GREEN, RED, YELLOW, BLUE), 3: (YELLOW, BLUE, GREEN, RED),
         4: (BLUE, YELLOW, RED, GREEN), 5: (RED, BLUE, GREEN, YELLOW), 6: (BLUE, RED, YELLOW, GREEN),
         7: (YELLOW, GREEN, BLUE, RED), 8: (GREEN, YELLOW, RED, BLUE)}
MAX_SIDE = 65535


def codec_dll():
    path = os.environ.get("VELMORANT_TEST_CODEC")
    if not path or not os.path.isfile(path):
        raise AssertionError(f"VELMORANT_TEST_CODEC names no built test codec: {path}")
    return path


def regsvr32(*options):
    result = harness.run(["wine", "regsvr32", *options, "/s", harness.windows_path(codec_dll())])
    if result.returncode != 0:
        raise AssertionError(f"regsvr32 {' '.join(options)} failed: {result.returncode} {result.stderr}")


def codec_file(path, size, pixel, heif=None, photo=None, profile=b"", tile=None):
    """A file of the codec's container (TestContainer.h): 32-bit BGRA pixels from pixel(x, y),
    repeated from a tile when one is given, the orientation properties given, a profile."""
    width, height = size
    tile_width, tile_height = tile or size
    header = SIGNATURE + struct.pack("<5I", width, height, 0, tile_width, tile_height)
    header += struct.pack("<2I", VT_UI2 if heif else 0, heif or 0)
    header += struct.pack("<2I", VT_UI2 if photo else 0, photo or 0)
    header += struct.pack("<3I", 0, len(profile), 0)
    pixels = bytearray()
    for y in range(tile_height):
        for x in range(tile_width):
            r, g, b = pixel(x, y)
            pixels += bytes((b, g, r, 255))
    with open(path, "wb") as f:
        f.write(header + profile + bytes(pixels))
    return path


def quadrants(x, y):
    w, h = STORED_SIZE
    return (RED if x < w // 2 else GREEN) if y < h // 2 else (BLUE if x < w // 2 else YELLOW)


class CodecTestCase(ScrTestCase):
    """The codec registered in the prefix for the test (taken out again after it, as after any test
    before), and its log: a line for each decoder initialised and each CopyPixels call."""
    registered = True

    def setUp(self):
        super().setUp()
        regsvr32("/u")
        if self.registered:
            regsvr32()
            self.addCleanup(regsvr32, "/u")
        self.folder = tempfile.mkdtemp(prefix="velmorant-codec-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.log = os.path.join(self.folder, "codec.log")
        os.environ["VELMORANT_TEST_CODEC_LOG"] = harness.windows_path(self.log)
        self.addCleanup(os.environ.pop, "VELMORANT_TEST_CODEC_LOG", None)

    def logged(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().split()

    def watch_slots(self, colours, states_wanted, timeout):
        """Starts the saver at 1500 ms and polls the screen's centre: the list of what it showed in
        turn (0 for black, else the colour's slot)."""
        reg_set("ImageSpeed", "Speed", "1500")
        xdotool("mousemove", 0, 0)
        proc = self.start("/s")
        states = []
        end = time.monotonic() + timeout
        while time.monotonic() < end and len(states) < states_wanted:
            self.assertIsNone(proc.poll(), "the saver ended by itself")
            centre = harness.screenshot().pixel(harness.SCREEN_SIZE[0] // 2, harness.SCREEN_SIZE[1] // 2)
            state = 0 if centre == (0, 0, 0) else colours.get(centre)
            if state is not None and (not states or states[-1] != state):
                states.append(state)
        harness.stop(proc)
        return states


class TurnedByItsMetadata(CodecTestCase):
    def shown(self, path):
        """The screenshot once the saver has put the picture of slot 1 up."""
        reg_set("PicturePath", "PictureOne", harness.windows_path(path))
        reg_set("ImageSpeed", "Speed", "1000")
        self.assertTrue(harness.move_pointer(0, 0))
        saver = self.start("/s")
        centre = (harness.SCREEN_SIZE[0] // 2, harness.SCREEN_SIZE[1] // 2)
        shots = []

        def up():
            shots.append(harness.screenshot())
            return saver.poll() is not None or (shots[-1].pixel(4, 4) == (0, 0, 0) and
                                                shots[-1].pixel(*centre) != (0, 0, 0))
        self.assertTrue(wait_for(up, 15, 0.2) and saver.poll() is None, "the saver did not show the picture")
        time.sleep(0.3)
        shot = harness.screenshot()
        harness.stop(saver)
        return shot

    def assert_turned(self, shot, value, what):
        w, h = STORED_SIZE if value <= 4 else STORED_SIZE[::-1]
        box = centred_box((w, h))
        left, top, right, bottom = box
        for colour in (RED, GREEN, BLUE, YELLOW):
            self.assertEqual(shot.count(colour, box), w * h // 4, f"{what}: the quadrant {colour} is not whole")
        self.assertEqual(shot.count((0, 0, 0)), harness.SCREEN_SIZE[0] * harness.SCREEN_SIZE[1] - w * h,
                         f"{what}: not centred alone on black at {w} x {h}")
        seen = (shot.pixel(left + w // 4, top + h // 4), shot.pixel(left + 3 * w // 4, top + h // 4),
                shot.pixel(left + w // 4, top + 3 * h // 4), shot.pixel(left + 3 * w // 4, top + 3 * h // 4))
        self.assertEqual(seen, TURNS[value], what)

    def test_each_value_of_the_heif_property_turns_the_picture(self):
        for value in range(1, 9):
            with self.subTest(value=value):
                path = codec_file(os.path.join(self.folder, f"phone{value}.vtc"), STORED_SIZE, quadrants, heif=value)
                self.assert_turned(self.shown(path), value, f"HEIF property {value}")
        self.assertIn("CopyPixels", self.logged())

    def test_the_photo_orientation_turns_it_and_exif_beside_the_heif_property_does_not(self):
        photo = codec_file(os.path.join(self.folder, "webp.vtc"), STORED_SIZE, quadrants, photo=6)
        self.assert_turned(self.shown(photo), 6, "photo orientation 6")
        # The HEIF decoder has turned the pixels itself and says 1; the phone's EXIF still says 6.
        heif = codec_file(os.path.join(self.folder, "heic.vtc"), STORED_SIZE, quadrants, heif=1, photo=6)
        self.assert_turned(self.shown(heif), 1, "HEIF property 1 beside EXIF's 6")


class PreviewTurned(SetupDialogDriver, CodecTestCase):
    choose_in_file_dialog = test_slots.SlotChoice.choose_in_file_dialog

    def test_the_preview_shows_the_picture_turned_by_its_metadata(self):
        # Typed into the dialog's name field: its list offers the five kinds of the filter only.
        path = codec_file(os.path.join(self.folder, "phone.vtc"), STORED_SIZE, quadrants, heif=6)
        proc, dialog = self.open("/c")
        self.click(dialog.centre(slot_button(2), FRAMES["Frame1"]))
        self.choose_in_file_dialog(harness.windows_path(path))
        x0, y0, x1, y1 = dialog.rect(IMAGE1, FRAMES["Frame2"])
        w, h = x1 - x0, y1 - y0
        points = [(x0 + w // 4, y0 + h // 4), (x0 + 3 * w // 4, y0 + h // 4), (x0 + w // 4, y0 + 3 * h // 4),
                  (x0 + 3 * w // 4, y0 + 3 * h // 4)]

        def seen():
            shot = harness.screenshot()
            return tuple(shot.pixel(*p) for p in points)
        wait_for(lambda: seen() == TURNS[6], 5, 0.2)
        harness.save_screenshot("codec-preview")
        shown = seen()
        xdotool("key", "alt+F4")
        wait_exit(proc, 10)
        self.assertEqual(shown, TURNS[6], "the preview's quadrants")
        self.assertIn("CopyPixels", self.logged())


class CodecColours(ShownOnTheScreen, SetupDialogDriver, CodecTestCase):
    """The colour context of the codec's frame, shown as ImageMagick converts a PNG with the same
    profile into the prefix's sRGB."""
    choose_in_file_dialog = test_slots.SlotChoice.choose_in_file_dialog

    def setUp(self):
        super().setUp()
        profile = adobe_rgb_profile()
        with open(os.path.join(self.folder, "adobe.icc"), "wb") as f:
            f.write(profile)
        self.reference = os.path.join(self.folder, "adobe.png")
        subprocess.run(["convert", "-size", "%dx%d" % SIZE, "xc:rgb(%d,%d,%d)" % STORED, "-type", "TrueColor",
                        "-profile", os.path.join(self.folder, "adobe.icc"), self.reference], check=True)
        self.expected = first_pixel(self.reference, "-profile", srgb_profile())
        self.assertGreater(distance(self.expected, STORED), 10, "the fixture does not tell the spaces apart")
        self.tagged = codec_file(os.path.join(self.folder, "adobe.vtc"), SIZE, lambda x, y: STORED, profile=profile)
        self.untagged = codec_file(os.path.join(self.folder, "plain.vtc"), SIZE, lambda x, y: STORED)

    def test_the_saver_shows_its_colour_context_in_srgb(self):
        shown = self.shown_by_the_saver(self.tagged)
        self.assertLessEqual(distance(shown, self.expected), 2, f"{shown} against {self.expected}")
        shown = self.shown_by_the_saver(self.untagged)
        self.assertLessEqual(distance(shown, STORED), 1, f"untagged: {shown}")

    def test_the_preview_shows_its_colour_context_in_srgb(self):
        shown = self.shown_in_the_preview(self.tagged, self.expected)
        self.assertLessEqual(distance(shown, self.expected), 2, f"{shown} against {self.expected}")


class OverTheCaps(CodecTestCase):
    def test_one_over_the_caps_is_refused_before_a_pixel_is_copied_and_the_next_slot_follows(self):
        huge = codec_file(os.path.join(self.folder, "huge.vtc"), (MAX_SIDE + 1, 1), lambda x, y: RED, tile=(8, 1))
        reg_set("PicturePath", slot_key(1), harness.windows_path(huge))
        reg_set("PicturePath", slot_key(2), solid_bmp(self.folder, "next.bmp", (100, 60), GREEN))
        states = self.watch_slots({GREEN: 2, RED: 1}, 2, 20)
        self.assertEqual(states, [0, 2], "black while slot 1 is refused, then slot 2")
        logged = self.logged()
        self.assertIn("Initialize", logged, "the codec was asked for slot 1")
        self.assertNotIn("CopyPixels", logged)

    def test_at_the_cap_it_shows(self):
        # The control of the case above: a side at the cap decodes (what fits the screen of it).
        wide = codec_file(os.path.join(self.folder, "wide.vtc"), (MAX_SIDE, 1), lambda x, y: RED, tile=(8, 1))
        reg_set("PicturePath", slot_key(1), harness.windows_path(wide))
        reg_set("PicturePath", slot_key(2), solid_bmp(self.folder, "next.bmp", (100, 60), GREEN))
        states = self.watch_slots({GREEN: 2, RED: 1}, 3, 20)
        self.assertEqual(states[:3], [0, 1, 2])
        self.assertIn("CopyPixels", self.logged())


class WithoutTheCodec(CodecTestCase):
    registered = False

    def test_its_file_is_an_unreadable_picture_black_then_the_next_slot(self):
        picture = codec_file(os.path.join(self.folder, "phone.vtc"), STORED_SIZE, quadrants)
        reg_set("PicturePath", slot_key(1), harness.windows_path(picture))
        reg_set("PicturePath", slot_key(2), solid_bmp(self.folder, "next.bmp", (100, 60), GREEN))
        states = self.watch_slots({GREEN: 2, RED: 1, BLUE: 1, YELLOW: 1}, 2, 20)
        self.assertEqual(states, [0, 2])
        self.assertEqual(self.logged(), [], "no codec ran")


if __name__ == "__main__":
    import unittest
    unittest.main()
