"""The saver ("/s") as a user meets it: a black screen that a key press or a mouse jump ends."""
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import harness
from harness import DESKTOP, ScrTestCase, screen_is, screenshot, wait_exit, wait_for, xdotool


class SaverStartAndEnd(ScrTestCase):
    def start_saver(self):
        proc = self.start("/s")
        self.assertTrue(wait_for(lambda: screen_is((0, 0, 0)), 15), "the screen did not turn black")
        return proc

    def test_screen_turns_black_and_a_key_press_ends_the_process(self):
        proc = self.start_saver()
        harness.save_screenshot("saver-black")
        xdotool("key", "a")
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertTrue(wait_for(lambda: screen_is(DESKTOP), 5), "the desktop did not come back")

    def test_a_lone_modifier_key_ends_it(self):
        proc = self.start_saver()
        xdotool("key", "shift")
        self.assertEqual(wait_exit(proc, 10), 0)

    def test_a_three_pixel_move_does_not_end_it_but_a_jump_does(self):
        # The load parks the pointer at (0, 0), which reaches the X pointer only once the saver has
        # the foreground, and Wine then reports the pointer where it really is: started there, the
        # saver sees no jump however soon that happens. The first move from there is only recorded.
        self.assertTrue(harness.move_pointer(0, 0))
        proc = self.start_saver()
        harness.move_pointer(200, 200)
        self.assertIsNone(wait_exit(proc, 0.9), "the first recorded move ended the saver")
        harness.move_pointer(203, 197)
        self.assertIsNone(wait_exit(proc, 1.4), "a move of 3 pixels ended the saver")
        self.assertTrue(screen_is((0, 0, 0)))
        xdotool("mousemove", 260, 240)
        self.assertEqual(wait_exit(proc, 10), 0, "a jump of more than 3 pixels did not end the saver")

    def test_a_second_copy_ends_at_once_and_leaves_the_first_running(self):
        first = self.start_saver()
        second = self.start("/s")
        self.assertEqual(wait_exit(second, 10), 0)
        self.assertIsNone(first.poll(), "the first copy ended")
        self.assertTrue(screen_is((0, 0, 0)))
        setup = self.start("/c")
        self.assertEqual(wait_exit(setup, 10), 0, "a setup copy did not end at once")
        self.assertIsNone(first.poll())
        xdotool("key", "space")
        self.assertEqual(wait_exit(first, 10), 0)


class SaverLosesTheForeground(ScrTestCase):
    """A second program brings a window of its own to the foreground while the saver runs (a
    reminder, a chat window): the saver ends as on a key press, so no key goes into a hidden window."""

    def taken_over(self, proc):
        taker = harness.take_foreground(4000)
        self.addCleanup(harness.stop, taker)
        self.assertEqual(wait_exit(proc, 10), 0, "the saver stayed up over the other program's window")
        self.assertEqual(wait_exit(taker, 15), 0, "the other program's window never was in the foreground")
        harness.save_screenshot(f"saver-foreground-{self._testMethodName}")

    def test_with_an_empty_store(self):
        self.assertTrue(harness.move_pointer(0, 0))
        proc = self.start("/s")
        self.assertTrue(wait_for(lambda: screen_is((0, 0, 0)), 15), "the screen did not turn black")
        time.sleep(0.5)
        self.assertIsNone(proc.poll(), "the saver ended by itself")
        self.taken_over(proc)

    def test_with_a_picture_up(self):
        folder = tempfile.mkdtemp(prefix="velmorant-foreground-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "red.bmp")
        harness.run(["convert", "-size", "300x200", "xc:#FF0000", "-type", "TrueColor", "BMP3:" + path], check=True)
        harness.reg_set("PicturePath", "PictureOne", harness.windows_path(path))
        harness.reg_set("ImageSpeed", "Speed", "1000")
        # The saver parks the cursor at (0, 0) at every picture; from there that is no movement.
        self.assertTrue(harness.move_pointer(0, 0))
        proc = self.start("/s")
        self.assertTrue(wait_for(lambda: screenshot().bounding_box((255, 0, 0)) == (362, 284, 662, 484), 15),
                        "the picture never showed")
        self.assertIsNone(proc.poll(), "the saver ended by itself")
        self.taken_over(proc)


class WindowWatch:
    """Counts the windows mapped on the screen while it runs (xev on the root window): a check of the
    screen after the program ended would miss a window that came and went."""

    def __enter__(self):
        self.lines = []
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self.read, daemon=True).start()
        self.before = self.probe()
        return self

    def read(self):
        for line in iter(self.xev.stdout.readline, ""):
            self.lines.append(line)

    def mapped(self):
        return sum("MapNotify event" in line for line in list(self.lines))

    def probe(self):
        """Maps a window of our own until xev reports it (xev may not listen yet at the first): every
        event before it has been read. Returns the count with it."""
        seen = self.mapped()
        for _ in range(20):
            # 1 x 1 at (1, 1): off the pixels the screen checks sample.
            window = subprocess.Popen(["xlogo", "-geometry", "1x1+1+1"], stderr=subprocess.DEVNULL)
            try:
                if wait_for(lambda: self.mapped() > seen, 3, 0.02):
                    return self.mapped()
            finally:
                window.kill()
                window.wait()
        raise AssertionError("xev did not report a window of its own")

    def since_start(self):
        """Windows mapped since the watch began, not counting its own."""
        return self.probe() - self.before - 1

    def __exit__(self, *exc):
        self.xev.terminate()
        self.xev.wait()


class NoMode(ScrTestCase):
    def assert_ends_without_window(self, *args):
        with WindowWatch() as watch:
            proc = self.start(*args)
            self.assertEqual(wait_exit(proc, 10), 0, f"{args} did not end at once")
            mapped = watch.since_start()
        self.assertEqual(mapped, 0, f"{args} put {mapped} windows on the screen")
        self.assertTrue(screen_is(DESKTOP), f"{args} left something on the screen")

    def test_the_window_watch_sees_the_saver_window(self):
        # The watch itself: the saver maps its window, and the watch sees it.
        with WindowWatch() as watch:
            proc = self.start("/s")
            self.assertTrue(wait_for(lambda: watch.since_start() > 0, 15), "no window mapped by the saver")
            self.assertTrue(wait_for(lambda: screen_is((0, 0, 0)), 15))
            xdotool("key", "a")
            self.assertEqual(wait_exit(proc, 10), 0)

    def test_capital_s_shows_nothing(self):
        self.assert_ends_without_window("/S")

    def test_preview_request_shows_nothing(self):
        self.assert_ends_without_window("/p", "123")

    def test_password_request_shows_nothing(self):
        self.assert_ends_without_window("/a", "456")

    def test_no_argument_shows_nothing(self):
        self.assert_ends_without_window()


class SaverSpeed(ScrTestCase):
    def test_the_saver_writes_no_setting(self):
        # Slots 1 and 2 hold pictures of their own colour: both seen on the screen, the walk has
        # ticked its way through every slot at least once, reading each.
        folder = tempfile.mkdtemp(prefix="velmorant-speed-")
        self.addCleanup(shutil.rmtree, folder, True)
        paths = {}
        for slot, key, colour in ((1, "PictureOne", "#FF0000"), (2, "PictureTwo", "#00FF00")):
            path = os.path.join(folder, f"slot{slot}.bmp")
            harness.run(["convert", "-size", "64x48", f"xc:{colour}", "-type", "TrueColor", "BMP3:" + path], check=True)
            paths[key] = harness.windows_path(path)
            harness.reg_set("PicturePath", key, paths[key])
        harness.reg_set("ImageSpeed", "Speed", "500")
        xdotool("mousemove", 0, 0)  # the saver parks the pointer there: no movement
        proc = self.start("/s")
        width, height = harness.SCREEN_SIZE

        def centre():
            return harness.screenshot().pixel(width // 2, height // 2)
        for colour in ((255, 0, 0), (0, 255, 0), (255, 0, 0)):
            self.assertTrue(wait_for(lambda: centre() == colour, 15, 0.05), f"{colour} never showed")
        xdotool("key", "Escape")
        self.assertEqual(wait_exit(proc, 10), 0)
        self.assertEqual(harness.reg_query("ImageSpeed", "Speed"), ("REG_SZ", "500"))
        for key, path in paths.items():
            self.assertEqual(harness.reg_query("PicturePath", key), ("REG_SZ", path))
        self.assertIsNone(harness.reg_query("PicturePath", "PictureThree"))


if __name__ == "__main__":
    unittest.main()
