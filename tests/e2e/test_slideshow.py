"""The slideshow ("/s" with pictures stored): the built saver shows the filled slots one per
interval, each centred at its natural size on black, in slot order, and starts again at slot 1."""
import os
import shutil
import tempfile
import time
import unittest

import harness
from harness import ScrTestCase, centred_box, reg_set, slot_key, solid_bmp, wait_exit, xdotool

# Long enough that the screenshots (one every 0.1-0.5 s on a busy machine) time each picture to
# well under a quarter of an interval: the durations compared below differ by half an interval or
# more, at least two sampling periods.
SPEED_MS = 2000
WIDTH, HEIGHT = harness.SCREEN_SIZE


class Slideshow(ScrTestCase):
    # Slot 3 empty (passed within a tick), slot 20 empty (the extra tick with nothing new).
    PICTURES = {
        1: ((220, 120), (255, 0, 0)),
        2: ((131, 247), (0, 255, 0)),
        4: ((401, 151), (0, 0, 255)),
    }

    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="velmorant-slideshow-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for slot, (size, colour) in self.PICTURES.items():
            path = solid_bmp(self.folder, f"slot{slot}.bmp", size, colour)
            reg_set("PicturePath", slot_key(slot), path)
        reg_set("ImageSpeed", "Speed", str(SPEED_MS))
        # The saver parks the cursor at (0, 0) at every picture; from there that is no movement.
        xdotool("mousemove", 0, 0)

    def watch(self, proc, states_wanted, timeout):
        """Polls the screen; returns [(slot or 0 for black, first seen, last seen, screenshot)]."""
        by_colour = {colour: slot for slot, (_, colour) in self.PICTURES.items()}
        states = []
        end = time.monotonic() + timeout
        while time.monotonic() < end and len(states) < states_wanted:
            self.assertIsNone(proc.poll(), "the saver ended by itself")
            shot = harness.screenshot()
            now = time.monotonic()
            centre = shot.pixel(WIDTH // 2, HEIGHT // 2)
            if centre == (0, 0, 0):
                if states:
                    continue  # a picture being put up again can blink black between hide and show
                slot = 0
            elif centre in by_colour:
                slot = by_colour[centre]
            else:
                continue  # caught mid-paint
            if states and states[-1][0] == slot:
                states[-1][2] = now
            else:
                states.append([slot, now, now, shot])
        return states

    def assert_shows_alone(self, shot, slot):
        size, colour = self.PICTURES[slot]
        box = centred_box(size)
        self.assertEqual(shot.bounding_box(colour), box, f"slot {slot} is not centred at its natural size")
        w, h = size
        self.assertEqual(shot.count(colour, box), w * h, f"slot {slot} is not whole")
        self.assertEqual(shot.count((0, 0, 0)), WIDTH * HEIGHT - w * h, f"slot {slot} is not alone on black")

    def test_filled_slots_show_in_order_centred_on_black_and_start_again_at_slot_one(self):
        proc = self.start("/s")
        # Black first; then 1, 2, 4 and, after a tick with nothing new, 1 and 2 again.
        states = self.watch(proc, 6, 40)
        harness.save_screenshot("slideshow-last")
        slots = [s[0] for s in states]
        self.assertEqual(slots[:6], [0, 1, 2, 4, 1, 2], "order of what the screen showed")
        for slot, _, _, shot in states[1:6]:
            self.assert_shows_alone(shot, slot)
        # Slot 4 stays up for two intervals (the walk passes 5 to 20 in a tick of its own).
        shown = {}
        for i in range(1, 5):
            shown.setdefault(states[i][0], []).append(states[i + 1][1] - states[i][1])
        one_interval = min(shown[1][0], shown[2][0])
        self.assertGreater(shown[4][0], one_interval + SPEED_MS / 1000 * 0.5,
                           f"slot 4 was up {shown[4][0]:.2f} s, slots 1 and 2 {one_interval:.2f} s")
        xdotool("key", "Escape")
        self.assertEqual(wait_exit(proc, 10), 0)

    def test_a_deleted_file_shows_the_previous_picture_again_and_the_walk_goes_on(self):
        os.remove(os.path.join(self.folder, "slot2.bmp"))
        proc = self.start("/s")
        states = self.watch(proc, 4, 40)
        # 1, then slot 2 fails and puts 1 up again, then 4, then nothing new, then 1 again.
        self.assertEqual([s[0] for s in states][:4], [0, 1, 4, 1])
        self.assert_shows_alone(states[2][3], 4)
        # Slot 1 was up for the tick of 1 and the failed tick of 2: two intervals at least.
        self.assertGreater(states[1][2] - states[1][1], SPEED_MS / 1000 * 1.2)
        xdotool("key", "Escape")
        self.assertEqual(wait_exit(proc, 10), 0)


if __name__ == "__main__":
    unittest.main()
