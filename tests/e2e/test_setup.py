"""The setup dialog ("/c") as a user meets it: where it opens, what it shows, OK, Cancel and the
close box, driven with the pointer and the keyboard through the X server."""
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from harness import ScrTestCase, wait_exit, wait_for, xdotool

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RESOURCES = os.path.join(ROOT, "resources")

BUTTON_FACE = (245, 245, 245)

# The layout in twips: (left, top, width, height), each inside its container.
FRAMES = {"Frame1": (240, 180, 1872, 2412), "Frame2": (2460, 180, 2292, 2412), "Frame3": (240, 2880, 4512, 1032)}
PANELS = {"Label3": (120, 120, 2112, 2592), "Label4": (2340, 120, 2532, 2592), "Label5": (120, 2820, 4752, 1212)}
BOTTOM_BUTTONS = {"cmdOK": (120, 4140, 1152, 372), "cmdClear": (1920, 4140, 1152, 372),
                  "cmdCancel": (3720, 4140, 1152, 372)}
IMAGE1 = (120, 240, 2052, 2052)  # inside Frame2


def px(twips, dpi):
    return (twips * dpi + 720) // 1440


def slot_button(n):
    c, r = (n - 1) // 5, (n - 1) % 5
    return (120 + 420 * c, 240 + 420 * r, 372, 372)  # inside Frame1


def is_pastel(colour):
    """A pixel of the tile: light and tinted. Greys (edges, button faces) and the desktop are not."""
    return all(v > 140 for v in colour) and len(set(colour)) > 1 and colour != harness.DESKTOP


def decoded_tile():
    """The tile file's pixels as ImageMagick decodes them, row by row."""
    raw = subprocess.run(["convert", os.path.join(RESOURCES, "tile.jpg"), "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


class Dialog:
    """Screen places of the open dialog at a density."""

    def __init__(self, dpi):
        self.dpi = dpi
        self.x = px(1956, dpi)
        self.y = px(1584, dpi)
        self.width = px(4992, dpi)
        self.height = px(4632, dpi)

    def rect(self, place, container=None):
        """(left, top, right, bottom) on the screen of a control placed in twips."""
        left, top, width, height = place
        ox, oy = self.x, self.y
        if container:
            ox += px(container[0], self.dpi)
            oy += px(container[1], self.dpi)
        x0, y0 = ox + px(left, self.dpi), oy + px(top, self.dpi)
        return x0, y0, x0 + px(width, self.dpi), y0 + px(height, self.dpi)

    def centre(self, place, container=None):
        x0, y0, x1, y1 = self.rect(place, container)
        return (x0 + x1) // 2, (y0 + y1) // 2


class SetupDialogDriver:
    """Opening the dialog and clicking in it, for test cases that drive it; holds no tests."""
    dpi = 96

    def open(self, *args):
        proc = self.start(*args)
        dialog = Dialog(self.dpi)
        corner = (dialog.x + 2, dialog.y + 2)
        opened = wait_for(lambda: harness.find_windows("Lorrimane") and
                          is_pastel(harness.screenshot().pixel(*corner)), 15)
        self.assertTrue(opened, "the dialog did not open at its place")
        harness.wait_until_still((dialog.x, dialog.y, dialog.x + dialog.width, dialog.y + dialog.height))
        return proc, dialog

    def activate(self, dialog):
        """A first click for the keyboard: on the tiled margin, which takes no click itself."""
        self.click((dialog.x + 4, dialog.y + 4))

    def click(self, point):
        self.assertTrue(harness.move_pointer(*point), f"the pointer did not get to {point}")
        harness.wait_until_still()  # a button under the pointer is drawn highlighted
        xdotool("click", 1)
        harness.wait_until_still()


class SetupDialog(SetupDialogDriver, ScrTestCase):
    def assert_button_at(self, shot, rect, outside):
        """A push button's border runs exactly along its rectangle."""
        x0, y0, x1, y1 = rect
        my, mx = (y0 + y1) // 2 - 3, (x0 + x1) // 2 - 5
        for point in ((x0, my), (x1 - 1, my), (mx, y0), (mx, y1 - 1)):
            colour = shot.pixel(*point)
            self.assertTrue(colour != BUTTON_FACE and colour != (255, 255, 255) and not is_pastel(colour),
                            f"no button edge at {point}: {colour}")
        self.assertNotEqual(shot.pixel(x0 + 3, my), shot.pixel(x0, my), f"button at {rect} has no face")
        self.assertTrue(outside(shot.pixel(x0 - 2, my)), f"left of the button at {rect}: {shot.pixel(x0 - 2, my)}")

    def assert_layout(self, shot, dialog):
        # Tiles in the margins all round and in the gaps between the panels.
        for x in range(dialog.x, dialog.x + dialog.width, 7):
            self.assertTrue(is_pastel(shot.pixel(x, dialog.y + 1)), f"top margin at {x}")
            self.assertTrue(is_pastel(shot.pixel(x, dialog.y + dialog.height - 2)), f"bottom margin at {x}")
        for y in range(dialog.y, dialog.y + dialog.height, 7):
            self.assertTrue(is_pastel(shot.pixel(dialog.x + 1, y)), f"left margin at {y}")
            self.assertTrue(is_pastel(shot.pixel(dialog.x + dialog.width - 2, y)), f"right margin at {y}")
        gap_x = dialog.x + px(2232 + 54, dialog.dpi)
        for y in range(dialog.y + px(200, dialog.dpi), dialog.y + px(2700, dialog.dpi), 5):
            self.assertTrue(is_pastel(shot.pixel(gap_x, y)), f"gap between the upper panels at {y}")
        # Button face inside each panel, beside its frame, and inside each frame.
        for name, place in PANELS.items():
            x0, y0, x1, y1 = dialog.rect(place)
            for point in ((x0 + px(60, dialog.dpi), (y0 + y1) // 2), (x1 - px(60, dialog.dpi), (y0 + y1) // 2),
                          ((x0 + x1) // 2, y1 - px(60, dialog.dpi))):
                self.assertEqual(shot.pixel(*point), BUTTON_FACE, f"{name} at {point}")
            self.assertFalse(is_pastel(shot.pixel(x0, (y0 + y1) // 2)), f"{name} has no edge")
            self.assertTrue(is_pastel(shot.pixel(x0 - 2, (y0 + y1) // 2)), f"left of {name}")
        # The slot buttons in their grid, OK, Clear and Cancel in their places.
        frame1 = FRAMES["Frame1"]
        for n in range(1, 21):
            self.assert_button_at(shot, dialog.rect(slot_button(n), frame1), lambda c: c == BUTTON_FACE)
        for name, place in BOTTOM_BUTTONS.items():
            self.assert_button_at(shot, dialog.rect(place), is_pastel)
        # The empty preview: a thin border around button face.
        x0, y0, x1, y1 = dialog.rect(IMAGE1, FRAMES["Frame2"])
        self.assertEqual(shot.pixel((x0 + x1) // 2, (y0 + y1) // 2), BUTTON_FACE)
        self.assertNotEqual(shot.pixel(x0, (y0 + y1) // 2), BUTTON_FACE)
        self.assertEqual(shot.pixel(x0 - 2, (y0 + y1) // 2), BUTTON_FACE)
        # The slider's 61 tick marks: a row of grey dots across the slider, below its track.
        sx0, sy0, sx1, sy1 = dialog.rect((60, 240, 4392, 432), FRAMES["Frame3"])

        def marks(y):
            count, previous = 0, False
            for x in range(sx0 + 1, sx1 - 1):
                d = sum(shot.pixel(x, y)) < 600
                count += d and not previous
                previous = d
            return count

        rows = [(marks(y), y) for y in range(sy0, sy1)]
        self.assertIn(61, [count for count, _ in rows], "no row of 61 tick marks on the slider")
        tick_row = max(y for count, y in rows if count == 61)
        self.assertGreater(tick_row, sy0 + (sy1 - sy0) // 2, "the tick marks are not below the track")

    def test_c_opens_the_dialog_at_its_place_with_its_layout(self):
        proc, dialog = self.open("/c")
        shot = harness.screenshot()
        harness.save_screenshot("setup-96dpi")
        self.assert_layout(shot, dialog)
        # The client area's corner is the tile's first pixel; just outside it is the window's frame.
        self.assertFalse(is_pastel(shot.pixel(dialog.x - 1, dialog.y + 50)))
        self.assertFalse(is_pastel(shot.pixel(dialog.x + 50, dialog.y - 1)))
        self.assertIsNone(proc.poll())

    def test_c_with_a_window_handle_opens_the_same_dialog(self):
        proc, dialog = self.open("/c:1234")
        shot = harness.screenshot()
        self.assert_layout(shot, dialog)
        self.click(dialog.centre(BOTTOM_BUTTONS["cmdCancel"]))
        self.assertEqual(wait_exit(proc, 10), 0)

    def test_ok_clicked_stores_500_on_an_empty_store_and_ends_the_process(self):
        proc, dialog = self.open("/c")
        self.click(dialog.centre(BOTTOM_BUTTONS["cmdOK"]))
        self.assertEqual(wait_exit(proc, 10), 0, "the process did not end with the window")
        self.assertEqual(harness.reg_query("ImageSpeed", "Speed"), ("REG_SZ", "500"))
        self.assertIsNone(harness.reg_query("PicturePath", "PictureOne"))
        self.assertFalse(harness.find_windows("Lorrimane"))

    def test_cancel_stores_nothing(self):
        harness.reg_set("ImageSpeed", "Speed", "5000")
        proc, dialog = self.open("/c")
        # Move the slider first: a click on the track right of the thumb is a large change.
        self.click(dialog.centre((60 + 2000, 240, 400, 432), FRAMES["Frame3"]))
        self.click(dialog.centre(BOTTOM_BUTTONS["cmdCancel"]))
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertEqual(harness.reg_query("ImageSpeed", "Speed"), ("REG_SZ", "5000"))

    def test_the_stored_speed_comes_back_and_the_keyboard_moves_the_slider_to_its_right_end(self):
        harness.reg_set("ImageSpeed", "Speed", "5000")
        proc, dialog = self.open("/c")
        self.activate(dialog)
        # From slot button 1, where the focus starts, to the slider.
        for _ in range(20):
            xdotool("key", "Tab")
        xdotool("key", "End")
        harness.wait_until_still()
        xdotool("key", "alt+o")
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertEqual(harness.reg_query("ImageSpeed", "Speed"), ("REG_SZ", "30500"))

    def test_esc_does_not_close_and_alt_c_cancels(self):
        harness.reg_set("ImageSpeed", "Speed", "7000")
        proc, dialog = self.open("/c")
        self.activate(dialog)
        xdotool("key", "Escape")
        for _ in range(20):
            xdotool("key", "Tab")
        xdotool("key", "Return")  # on the slider: presses no button
        self.assertIsNone(wait_exit(proc, 1.5), "Esc or Enter closed the dialog")
        xdotool("key", "alt+c")
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertEqual(harness.reg_query("ImageSpeed", "Speed"), ("REG_SZ", "7000"))

    def test_the_close_box_stores_nothing(self):
        proc, dialog = self.open("/c")
        ids = harness.find_windows("Lorrimane")
        geometry = xdotool("getwindowgeometry", "--shell", ids[0]).stdout
        g = dict(line.split("=") for line in geometry.split())
        x, y, width = int(g["X"]), int(g["Y"]), int(g["WIDTH"])
        # The close box sits at the right end of the caption above the client area.
        caption_mid = (y + dialog.y) // 2
        self.click((x + width - (dialog.x - x) - 8, caption_mid))
        self.assertEqual(wait_exit(proc, 10), 0, "the close box did not close the dialog")
        self.assertIsNone(harness.reg_query("ImageSpeed", "Speed"))

    def test_alt_f4_closes_like_cancel(self):
        proc, dialog = self.open("/c")
        self.activate(dialog)
        xdotool("key", "alt+F4")
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertIsNone(harness.reg_query("ImageSpeed", "Speed"))

    def test_covering_and_uncovering_repaints_the_tiles(self):
        proc, dialog = self.open("/c")
        # The pointer over a button shows it highlighted; keep it away while comparing.
        harness.move_pointer(900, 700)
        harness.wait_until_still()
        before = harness.screenshot()
        # Another program's window over the dialog, then gone again.
        cover = subprocess.Popen(["wine", "notepad"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_for(lambda: harness.find_windows("Untitled - Notepad"), 20), "no notepad")
            note = harness.find_windows("Untitled - Notepad")[0]
            xdotool("windowmove", note, dialog.x + 20, dialog.y + 20)
            probe = (dialog.x + 60, dialog.y + 200)
            covered = wait_for(lambda: harness.screenshot().pixel(*probe) != before.pixel(*probe), 10)
            self.assertTrue(covered, "Notepad did not cover the dialog")
        finally:
            harness.run(["wine", "taskkill", "/im", "notepad.exe", "/f"])
            cover.wait(timeout=20)
        box = (dialog.x, dialog.y, dialog.x + dialog.width, dialog.y + dialog.height)

        def differ():
            after = harness.screenshot()
            return sum(1 for y in range(box[1], box[3], 2) for x in range(box[0], box[2], 2)
                       if before.pixel(x, y) != after.pixel(x, y))
        wait_for(lambda: differ() < 50, 10, 0.2)
        self.assertLess(differ(), 50, "the dialog did not paint itself again")
        self.assertIsNone(proc.poll())


class SetupDialogAt120Dpi(SetupDialog):
    """The same dialog on a 120 dpi display: 416 x 386 pixels, each value a whole pixel, and the
    tile drawn at its natural 107 pixels."""
    dpi = 120

    def setUp(self):
        super().setUp()
        self.set_density()

    def set_density(self):
        # Undone even when the test fails; a test killed before that is undone by the next setUp.
        self.addCleanup(harness.run, ["wine", "reg", "delete", harness.DESKTOP_KEY, "/v", "LogPixels", "/f"])
        result = harness.run(["wine", "reg", "add", harness.DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                              str(self.dpi), "/f"])
        self.assertEqual(result.returncode, 0)

    def test_c_opens_the_dialog_at_its_place_with_its_layout(self):
        proc, dialog = self.open("/c")
        self.assertEqual((dialog.x, dialog.y, dialog.width, dialog.height), (163, 132, 416, 386))
        shot = harness.screenshot()
        harness.save_screenshot("setup-120dpi")
        self.assert_layout(shot, dialog)
        # The tiles are the picture itself, edge to edge from the client area's corner.
        # Two JPEG decoders (Wine's and ImageMagick's) differ by a few levels; a tile moved by one
        # pixel differs by several times as much on average.
        tile = decoded_tile()
        diffs = []
        for y in range(0, 10):
            for x in range(0, 416):
                expected = tile[(y % 107) * 107 + x % 107]
                got = shot.pixel(dialog.x + x, dialog.y + y)
                diffs.append(max(abs(a - b) for a, b in zip(expected, got)))
        self.assertLessEqual(max(diffs), 24, "the top margin does not show the tile at its natural size")
        self.assertLess(sum(diffs) / len(diffs), 2.5, "the tiles are not laid from the client area's corner")

    # Once at this density is enough for these.
    test_cancel_stores_nothing = None
    test_esc_does_not_close_and_alt_c_cancels = None
    test_alt_f4_closes_like_cancel = None
    test_covering_and_uncovering_repaints_the_tiles = None
    test_the_stored_speed_comes_back_and_the_keyboard_moves_the_slider_to_its_right_end = None
    test_the_close_box_stores_nothing = None


class SetupDialogAt144Dpi(SetupDialogAt120Dpi):
    """At 144 dpi the same physical layout, each value rounded once, the tiles scaled."""
    dpi = 144

    def setUp(self):
        ScrTestCase.setUp(self)
        self.set_density()

    def test_c_opens_the_dialog_at_its_place_with_its_layout(self):
        proc, dialog = self.open("/c")
        self.assertEqual((dialog.x, dialog.y, dialog.width, dialog.height), (196, 158, 499, 463))
        shot = harness.screenshot()
        harness.save_screenshot("setup-144dpi")
        self.assert_layout(shot, dialog)

    test_c_with_a_window_handle_opens_the_same_dialog = None


class BuiltInPictures(unittest.TestCase):
    """The tile and the icon in resources/ are the ones the script makes, with the properties the
    dialog relies on."""

    def test_the_script_makes_exactly_the_committed_files(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make-resources.py"), folder], check=True)
            for name in ("tile.jpg", "velmorant.ico"):
                with open(os.path.join(folder, name), "rb") as made, open(os.path.join(RESOURCES, name), "rb") as kept:
                    self.assertEqual(made.read(), kept.read(), name)

    def test_tile_is_a_baseline_jfif_with_halved_chroma_at_300_dpi(self):
        with open(os.path.join(RESOURCES, "tile.jpg"), "rb") as f:
            data = f.read()
        self.assertEqual(data[:2], b"\xff\xd8")
        pos, seen = 2, {}
        while pos + 4 <= len(data) and data[pos] == 0xFF:
            marker = data[pos + 1]
            length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
            seen[marker] = data[pos + 4:pos + 2 + length]
            if marker == 0xDA:
                break
            pos += 2 + length
        app0 = seen[0xE0]
        self.assertEqual(app0[:5], b"JFIF\0")
        self.assertEqual((app0[5], app0[6]), (1, 1))
        self.assertEqual(app0[7], 1)  # dots per inch
        self.assertEqual(struct.unpack(">HH", app0[8:12]), (300, 300))
        self.assertIn(0xC0, seen)
        self.assertNotIn(0xC2, seen)
        sof = seen[0xC0]
        precision, height, width, count = sof[0], *struct.unpack(">HH", sof[1:5]), sof[5]
        self.assertEqual((precision, width, height, count), (8, 107, 107, 3))
        self.assertEqual([sof[6 + 3 * i + 1] for i in range(3)], [0x22, 0x11, 0x11])
        # Nothing but the picture: no comment or other extra segment, nothing after the end marker.
        self.assertEqual(set(seen), {0xE0, 0xDB, 0xC0, 0xC4, 0xDA})
        self.assertEqual(data[-2:], b"\xff\xd9")
        self.assertEqual(len(data), 2354)

    def test_icon_is_one_16_by_16_image_in_16_colours(self):
        with open(os.path.join(RESOURCES, "velmorant.ico"), "rb") as f:
            data = f.read()
        reserved, kind, count = struct.unpack("<HHH", data[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 1))
        width, height, colours, _, planes, bits, size, offset = struct.unpack("<BBBBHHII", data[6:22])
        self.assertEqual((width, height, colours, planes, bits), (16, 16, 16, 1, 4))
        header = struct.unpack("<IiiHH", data[offset:offset + 16])
        self.assertEqual(header, (40, 16, 32, 1, 4))
        self.assertEqual(len(data), offset + size)


if __name__ == "__main__":
    unittest.main()
