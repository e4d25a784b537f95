"""The saver ("/s") on a desk with two monitors side by side: both turn black, and a key press or a
mouse jump over either of them ends it, judged against the last pointer position seen anywhere on
the desk. Run on a rig of its own (monitor_rig.py), once with the primary monitor larger than the
other and once with it smaller."""
import unittest

import harness
from harness import DESKTOP, ScrTestCase, screen_is, screenshot, wait_exit, wait_for, xdotool
from monitor_rig import MonitorRig

BLACK = (0, 0, 0)


def head_is(colour, head):
    """Every 8th pixel of every 8th row of one monitor has the colour."""
    left, top, width, height = head
    shot = screenshot()
    return all(shot.pixel(x, y) == colour for y in range(top, top + height, 8) for x in range(left, left + width, 8))


class TwoMonitorCases:
    """The cases, for a TestCase that sets sizes: (width, height) of the primary, then the other."""

    sizes = None

    @classmethod
    def setUpClass(cls):
        harness.scr_path()  # skips without the built program
        cls.rig = MonitorRig(cls.sizes).start()
        cls.rig.enter()

    @classmethod
    def tearDownClass(cls):
        cls.rig.leave()
        cls.rig.stop()

    @property
    def primary(self):
        return self.rig.heads[0]

    @property
    def other(self):
        return self.rig.heads[1]

    def point_on_other(self, dx=0, dy=0):
        left, top, width, height = self.other
        return left + width // 2 + dx, top + height // 2 + dy

    def start_saver(self):
        """Starts the saver with the pointer where it parks it, (0, 0), and returns once its window
        has the keyboard focus: Wine carries the park out only then, and from the corner it is no
        movement, so no move the test makes afterwards is overtaken by it."""
        self.assertTrue(head_is(DESKTOP, self.other), "the second monitor does not show the desktop to begin with")
        self.assertTrue(harness.move_pointer(0, 0))
        proc = self.start("/s")
        self.assertTrue(wait_for(lambda: screen_is(BLACK), 15),
                        "the whole desk did not turn black (does Wine see both monitors?)")

        def focused():
            focus = xdotool("getwindowfocus").stdout.strip()
            return focus.isdigit() and int(focus) in harness.find_windows("VELMORANT")
        self.assertTrue(wait_for(focused, 10, 0.05), "the saver window never had the focus")
        self.assertEqual(harness.mouse_location(), (0, 0))
        return proc

    def move_over_other(self, dx=0, dy=0):
        """Moves the pointer over the second monitor and returns once the X pointer is there."""
        self.assertTrue(harness.move_pointer(*self.point_on_other(dx, dy)), "the pointer did not get there")

    def assert_ends_and_desktop_returns(self, proc, what):
        self.assertEqual(wait_exit(proc, 10), 0, f"{what} did not end the saver")
        self.assertTrue(wait_for(lambda: head_is(DESKTOP, self.primary) and head_is(DESKTOP, self.other), 5),
                        "the desktop did not come back on both monitors")

    def test_both_monitors_turn_black_and_a_key_press_ends_it(self):
        proc = self.start_saver()
        harness.save_screenshot(f"monitors-{type(self).__name__}-black")
        self.assertTrue(head_is(BLACK, self.primary))
        self.assertTrue(head_is(BLACK, self.other))
        xdotool("key", "a")
        self.assert_ends_and_desktop_returns(proc, "a key press")

    def onto_the_other_across_the_border(self, proc):
        """The pointer to the primary's right edge (the first movement, only recorded), then 3 pixels
        across the border onto the second monitor: no movement of more than 3 pixels."""
        edge = self.primary[2]
        self.assertTrue(harness.move_pointer(edge - 2, 300))
        self.assertIsNone(wait_exit(proc, 1.0), "the first movement from the corner ended the saver")
        self.assertTrue(harness.move_pointer(edge + 1, 300))
        self.assertIsNone(wait_exit(proc, 1.0), "3 pixels across the border ended the saver")
        return edge + 1, 300

    def test_over_the_second_monitor_a_small_move_does_not_end_it_but_a_jump_does(self):
        proc = self.start_saver()
        x, y = self.onto_the_other_across_the_border(proc)
        self.assertTrue(harness.move_pointer(x + 2, y - 2), "the pointer did not get there")
        self.assertIsNone(wait_exit(proc, 1.0), "a movement of 2 pixels ended the saver")
        self.assertTrue(screen_is(BLACK))
        xdotool("mousemove", x + 60, y + 40)
        self.assert_ends_and_desktop_returns(proc, "a jump of 60 pixels over the second monitor")

    def test_a_jump_from_the_primary_to_the_middle_of_the_second_monitor_ends_it(self):
        proc = self.start_saver()
        self.assertTrue(harness.move_pointer(200, 200))
        self.assertIsNone(wait_exit(proc, 1.0), "the first movement from the corner ended the saver")
        # One warp, one event over the cover, far from where the pointer was on the primary.
        xdotool("mousemove", *self.point_on_other())
        self.assert_ends_and_desktop_returns(proc, "a jump from the primary to the middle of the second monitor")

    def test_a_key_press_with_the_pointer_over_the_second_monitor_ends_it(self):
        proc = self.start_saver()
        self.onto_the_other_across_the_border(proc)
        xdotool("key", "space")
        self.assert_ends_and_desktop_returns(proc, "a key press over the second monitor")


class PrimaryLarger(TwoMonitorCases, ScrTestCase):
    sizes = [(1024, 768), (800, 600)]


class PrimarySmaller(TwoMonitorCases, ScrTestCase):
    sizes = [(800, 600), (1024, 768)]


if __name__ == "__main__":
    unittest.main()
