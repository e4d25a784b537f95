"""What only the saver's own paint can have put on the screen. Under Wine a window that paints
nothing shows black, so a black screen alone proves nothing: here a large picture is up first, and
when a small one replaces it, the part the large one covered can only turn black by the saver
painting its window; the small one's exact colour, centred, is its picture box's paint."""
import shutil
import tempfile
import time
import unittest

import harness
from harness import ScrTestCase, centred_box, reg_set, solid_bmp, wait_exit, wait_for, xdotool

WIDTH, HEIGHT = harness.SCREEN_SIZE
BLACK = (0, 0, 0)
LARGE = ((900, 700), (255, 0, 255))
SMALL = ((121, 91), (0, 255, 0))


class SaverPaint(ScrTestCase):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="velmorant-paint-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        reg_set("PicturePath", "PictureOne", solid_bmp(self.folder, "large.bmp", *LARGE))
        reg_set("PicturePath", "PictureTwo", solid_bmp(self.folder, "small.bmp", *SMALL))
        reg_set("ImageSpeed", "Speed", "1500")
        xdotool("mousemove", 0, 0)

    def test_a_small_picture_after_a_large_one_stands_alone_on_the_black_the_saver_painted(self):
        proc = self.start("/s")
        large_colour = LARGE[1]
        small_size, small_colour = SMALL

        def centre():
            return harness.screenshot().pixel(WIDTH // 2, HEIGHT // 2)

        self.assertTrue(wait_for(lambda: centre() == large_colour, 20, 0.05), "the large picture never showed")
        shot = harness.screenshot()
        self.assertEqual(shot.count(large_colour), LARGE[0][0] * LARGE[0][1], "the large picture is not whole")
        self.assertTrue(wait_for(lambda: centre() == small_colour, 20, 0.05), "the small picture never showed")
        # Let the change finish painting.
        time.sleep(0.3)
        shot = harness.screenshot()
        harness.save_screenshot("paint-small-after-large")
        w, h = small_size
        box = centred_box(small_size)
        self.assertEqual(shot.count(large_colour), 0, "the large picture's part outside the small one was not painted")
        self.assertEqual(shot.bounding_box(small_colour), box, "the small picture is not centred")
        self.assertEqual(shot.count(small_colour, box), w * h)
        self.assertEqual(shot.count(BLACK), WIDTH * HEIGHT - w * h, "something other than black lies around it")
        xdotool("key", "Escape")
        self.assertEqual(wait_exit(proc, 10), 0)


if __name__ == "__main__":
    unittest.main()
