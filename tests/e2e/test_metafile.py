"""A metafile that takes seconds to draw, as a CAD export or detailed clip art does: it is played
once, on the worker, into pixels, so a key ends the saver as soon as with an empty store, and the
setup's preview repaints in the time a raster picture's does. The metafile is written here byte by
byte: many full-screen rectangles, red and blue in turn, the last one blue."""
import os
import statistics
import struct
import time
import unittest

import harness
import test_slots
from harness import ParkedPictureCase, reg_set, screen_is, wait_exit, wait_for, windows_path, xdotool
from test_setup import FRAMES, IMAGE1, SetupDialogDriver, slot_button

WIDTH, HEIGHT = harness.SCREEN_SIZE
BLACK = (0, 0, 0)
BLUE = (20, 20, 220)
RED = (220, 20, 20)
FILLS = 100_000


def record(kind, body):
    return struct.pack("<II", kind, 8 + len(body)) + body


def many_fills_emf(path, fills, size):
    """An EMF whose frame is `size` pixels at 96 DPI, of `fills` rectangles over all of it."""
    w, h = size
    EMR_HEADER, EMR_EOF, EMR_SELECTOBJECT, EMR_CREATEBRUSHINDIRECT, EMR_RECTANGLE = 1, 14, 37, 39, 43
    NULL_PEN = 0x80000008
    records = [record(EMR_CREATEBRUSHINDIRECT, struct.pack("<IIII", 1, 0, 0x00141414 | 0xDC, 0)),
               record(EMR_CREATEBRUSHINDIRECT, struct.pack("<IIII", 2, 0, 0x00DC1414, 0)),
               record(EMR_SELECTOBJECT, struct.pack("<I", NULL_PEN))]
    red, blue = (record(EMR_SELECTOBJECT, struct.pack("<I", n)) for n in (1, 2))
    fill = record(EMR_RECTANGLE, struct.pack("<iiii", -1, -1, w + 1, h + 1))
    # The last fill blue.
    body = b"".join(records) + (red + fill + blue + fill) * (fills // 2)
    eof = record(EMR_EOF, struct.pack("<III", 0, 16, 20))
    count = 1 + len(records) + 4 * (fills // 2) + 1
    header_size = 108
    total = header_size + len(body) + len(eof)
    frame = (0, 0, w * 2540 // 96, h * 2540 // 96)
    header = struct.pack("<II4i4iIIIIHHIIIiiiiIII", EMR_HEADER, header_size, 0, 0, w - 1, h - 1, *frame,
                         0x464D4520, 0x10000, total, count, 3, 0, 0, 0, 0, 1024, 768, 270, 203, 0, 0, 0)
    header += struct.pack("<ii", 270000, 203000)
    assert len(header) == header_size
    with open(path, "wb") as f:
        f.write(header + body + eof)


def centre_pixel():
    return harness.screenshot().pixel(WIDTH // 2, HEIGHT // 2)


class SlowMetafile(SetupDialogDriver, ParkedPictureCase):
    folder_prefix = "velmorant-metafile-"

    @classmethod
    def make_pictures(cls):
        cls.emf = os.path.join(cls.folder, "drawing.emf")
        many_fills_emf(cls.emf, FILLS, harness.SCREEN_SIZE)
        cls.bmp = os.path.join(cls.folder, "photo.bmp")
        test_slots.make_bmp(cls.bmp, (1024, 768), (200, 120, 40))

    def key_after(self, slots, wait):
        """Starts the saver, presses a key `wait` seconds after the screen is black; returns the
        seconds from the key to the process gone, and whether the screen was still black then."""
        proc, _ = self.start_black(slots)
        time.sleep(wait)
        black = screen_is(BLACK)
        pressed = time.monotonic()
        xdotool("key", "a")
        code = wait_exit(proc, 60)
        gone = time.monotonic() - pressed
        self.assertEqual(code, 0)
        harness.reg_delete_all()
        return gone, black

    def test_a_key_ends_the_saver_as_soon_as_with_an_empty_store_while_the_metafile_draws(self):
        empty, slow, black_at_key = [], [], []
        for _ in range(3):
            gone, _ = self.key_after({}, 1.5)
            empty.append(gone)
            gone, black = self.key_after({1: windows_path(self.emf)}, 1.5)
            slow.append(gone)
            black_at_key.append(black)
        print(f"\nkey 1.5 s after black to process gone: empty store {statistics.median(empty) * 1000:.0f} ms "
              f"{[round(t * 1000) for t in empty]}, metafile drawing {statistics.median(slow) * 1000:.0f} ms "
              f"{[round(t * 1000) for t in slow]}")
        self.assertLess(statistics.median(slow), statistics.median(empty) + 0.3)
        # The key came while the drawing was being made: nothing of it was up yet, and making it
        # takes seconds longer than the wait before the key.
        self.assertEqual(black_at_key, [True] * 3, "the drawing was up, or half drawn, at the key")
        proc, _ = self.start_black({1: windows_path(self.emf)})
        started = time.monotonic()
        self.assertTrue(wait_for(lambda: centre_pixel() == BLUE, 90, 0.05), "the drawing never showed")
        drawn = time.monotonic() - started
        print(f"black to the drawing up {drawn * 1000:.0f} ms")
        self.assertGreater(drawn, 2.5, "the drawing is too quick for the key to come while it is made")
        xdotool("key", "a")
        self.assertEqual(wait_exit(proc, 30), 0)

    def choose(self, dialog, slot, path):
        self.click(dialog.centre(slot_button(slot), FRAMES["Frame1"]))
        test_slots.SlotChoice.choose_in_file_dialog(self, windows_path(path))

    def preview_filled_with(self, dialog, colour):
        x0, y0, x1, y1 = dialog.rect(IMAGE1, FRAMES["Frame2"])
        inside = (x0 + 2, y0 + 2, x1 - 2, y1 - 2)
        area = (inside[2] - inside[0]) * (inside[3] - inside[1])
        return wait_for(lambda: harness.screenshot().count(colour, inside) == area, 90, 0.2)

    def test_the_preview_repaints_a_metafile_in_the_time_it_repaints_a_raster_picture(self):
        proc, dialog = self.open("/c")
        self.choose(dialog, 1, self.emf)
        self.assertTrue(self.preview_filled_with(dialog, BLUE), "the drawing never showed in the preview")
        drawing = harness.repaint_preview_times()
        self.choose(dialog, 2, self.bmp)
        self.assertTrue(self.preview_filled_with(dialog, (200, 120, 40)), "the photo never showed in the preview")
        photo = harness.repaint_preview_times()
        self.choose(dialog, 1, self.emf)
        self.assertTrue(self.preview_filled_with(dialog, BLUE), "the drawing never showed again")
        drawing += harness.repaint_preview_times()
        d, p = statistics.median(drawing), statistics.median(photo)
        print(f"\npreview repaint: metafile drawing {d * 1000:.2f} ms, raster photo {p * 1000:.2f} ms, "
              f"ratio {d / p:.2f}")
        self.assertTrue(self.preview_filled_with(dialog, BLUE), "the repaints did not show the drawing")
        self.assertLess(d, 2 * p + 0.005)
        xdotool("key", "alt+c")
        self.assertEqual(wait_exit(proc, 20), 0)


if __name__ == "__main__":
    unittest.main()
