"""Choosing a picture for a slot as a user does it: "/c", a slot button clicked, a file typed into
the real file-open dialog and confirmed, OK; then "/s" shows that picture at its first tick."""
import os
import shutil
import subprocess
import tempfile
import time

import harness
from harness import ScrTestCase, wait_exit, wait_for, xdotool
from test_setup import BOTTOM_BUTTONS, FRAMES, IMAGE1, SetupDialogDriver, slot_button

GREEN = (32, 176, 64)
PICTURE_SIZE = (160, 120)


def make_bmp(path, size, colour):
    subprocess.run(["convert", "-size", f"{size[0]}x{size[1]}", "xc:rgb({},{},{})".format(*colour),
                    "BMP3:" + path], check=True)


def window_geometry(window):
    """(x, y, width, height) of an X window."""
    out = xdotool("getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class SlotChoice(SetupDialogDriver, ScrTestCase):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="velmorant-slots-")
        self.picture = os.path.join(self.folder, "green.bmp")
        make_bmp(self.picture, PICTURE_SIZE, GREEN)

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.folder, ignore_errors=True)

    def choose_in_file_dialog(self, windows_path):
        found = wait_for(lambda: harness.find_windows("Open"), 10)
        self.assertTrue(found, "the file-open dialog did not open")
        x, y, width, height = window_geometry(found[0])
        # The shell fills the dialog's list after it shows; then the screen is still.
        harness.wait_for_file_dialog_filled()
        harness.wait_until_still((x, y, x + width, y + height))
        harness.save_screenshot("slots-file-dialog")
        # A first click on the dialog's own background, beside its buttons, so that it takes keys;
        # the name field has the focus from the start.
        self.click((x + 8, y + height - 8))
        xdotool("type", "--delay", 30, windows_path)
        harness.wait_until_still((x, y, x + width, y + height))
        xdotool("key", "Return")
        self.assertTrue(wait_for(lambda: not harness.find_windows("Open"), 10), "the file dialog stayed open")

    def test_a_file_chosen_for_slot_7_is_stored_at_once_previewed_and_shown_by_the_saver(self):
        proc, dialog = self.open("/c")
        self.click(dialog.centre(slot_button(7), FRAMES["Frame1"]))
        path = harness.windows_path(self.picture)
        self.choose_in_file_dialog(path)

        # Stored in the same click, before OK; the preview shows the green picture stretched.
        wait_for(lambda: harness.reg_query("PicturePath", "PictureSeven") == ("REG_SZ", path), 5)
        self.assertEqual(harness.reg_query("PicturePath", "PictureSeven"), ("REG_SZ", path))
        x0, y0, x1, y1 = dialog.rect(IMAGE1, FRAMES["Frame2"])
        inside = (x0 + 2, y0 + 2, x1 - 2, y1 - 2)
        area = (inside[2] - inside[0]) * (inside[3] - inside[1])
        wait_for(lambda: harness.screenshot().count(GREEN, inside) == area, 5, 0.2)
        shot = harness.screenshot()
        harness.save_screenshot("slots-preview")
        self.assertEqual(shot.count(GREEN, inside), area, "the preview is not filled with the picture")
        self.assertIsNone(harness.reg_query("PicturePath", "PictureSix"))

        self.click(dialog.centre(BOTTOM_BUTTONS["cmdOK"]))
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertEqual(harness.reg_query("ImageSpeed", "Speed"), ("REG_SZ", "500"))

        # The saver: slot 7 is the first filled slot, so the first tick (500 ms) puts it up,
        # centred at its natural size.
        # The saver parks the pointer at (0, 0); from there that is no movement that ends it.
        self.assertTrue(harness.move_pointer(0, 0))
        saver = self.start("/s")
        left = (harness.SCREEN_SIZE[0] - PICTURE_SIZE[0]) // 2
        top = (harness.SCREEN_SIZE[1] - PICTURE_SIZE[1]) // 2
        expected = (left, top, left + PICTURE_SIZE[0], top + PICTURE_SIZE[1])
        shown = wait_for(lambda: saver.poll() is not None or harness.screenshot().bounding_box(GREEN) == expected,
                         15, 0.2)
        harness.save_screenshot("slots-saver")
        self.assertIsNone(saver.poll(), "the saver ended by itself")
        self.assertTrue(shown, f"the saver did not show the picture at {expected}: "
                               f"{harness.screenshot().bounding_box(GREEN)}")
        xdotool("key", "space")
        self.assertEqual(wait_exit(saver, 10), 0)

    def test_cancelling_the_file_dialog_stores_nothing(self):
        proc, dialog = self.open("/c")
        self.click(dialog.centre(slot_button(3), FRAMES["Frame1"]))
        found = wait_for(lambda: harness.find_windows("Open"), 10)
        self.assertTrue(found, "the file-open dialog did not open")
        x, y, width, height = window_geometry(found[0])
        harness.wait_for_file_dialog_filled()
        harness.wait_until_still((x, y, x + width, y + height))
        self.click((x + 8, y + height - 8))
        xdotool("key", "Escape")
        self.assertTrue(wait_for(lambda: not harness.find_windows("Open"), 10), "Esc did not cancel the dialog")
        self.assertIsNone(harness.reg_query("PicturePath", "PictureThree"))
        self.assertIsNone(proc.poll(), "the setup dialog closed with the file dialog")
        self.click(dialog.centre(BOTTOM_BUTTONS["cmdCancel"]))
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertIsNone(harness.reg_query("PicturePath", "PictureThree"))

    def test_clear_empties_every_slot_and_cancel_keeps_it(self):
        harness.reg_set("PicturePath", "PictureTwo", harness.windows_path(self.picture))
        proc, dialog = self.open("/c")
        self.click(dialog.centre(slot_button(7), FRAMES["Frame1"]))
        self.choose_in_file_dialog(harness.windows_path(self.picture))
        self.click(dialog.centre(BOTTOM_BUTTONS["cmdClear"]))
        self.click(dialog.centre(BOTTOM_BUTTONS["cmdCancel"]))
        self.assertEqual(wait_exit(proc, 10), 0)
        for key in ("PictureOne", "PictureTwo", "PictureSeven", "PictureTwelve", "PictureTwenty"):
            self.assertEqual(harness.reg_query("PicturePath", key), ("REG_SZ", ""), key)
        self.assertIsNone(harness.reg_query("ImageSpeed", "Speed"))
