"""The built saver while a large real photo decodes: a key press or a mouse jump ends the process
promptly even in the middle of the decode, and the screen is black at once however large slot 1's
picture is. The picture is a 12000 x 9000 progressive JPEG made with ImageMagick."""
import os
import time
import unittest

import harness
from harness import DESKTOP, ParkedPictureCase, reg_set, screen_is, wait_exit, wait_for, windows_path, xdotool

WIDTH, HEIGHT = harness.SCREEN_SIZE
BLACK = (0, 0, 0)


def centre_pixel():
    return harness.screenshot().pixel(WIDTH // 2, HEIGHT // 2)


class DecodeInFlight(ParkedPictureCase):
    folder_prefix = "velmorant-large-"

    @classmethod
    def make_pictures(cls):
        path = os.path.join(cls.folder, "large.jpg")
        # A gradient keeps the file small; the decoder's work is in the pixels, 108 million of them.
        harness.run(["convert", "-limit", "area", "2GP", "-limit", "memory", "1GiB", "-limit", "width", "20000",
                     "-limit", "height", "20000", "-size", "12000x9000", "gradient:#F08020-#2040F0",
                     "-interlace", "JPEG", "-quality", "85", path], check=True)
        cls.large = windows_path(path)

    def start_black(self, slot_one):
        """Starts the saver; returns (process, seconds from start to a black screen)."""
        return super().start_black({1: slot_one} if slot_one else {})

    def time_to_picture(self):
        """Seconds from the start to the large picture on the screen, with nothing pressed."""
        proc, _ = self.start_black(self.large)
        started = time.monotonic()
        self.assertTrue(wait_for(lambda: centre_pixel() != BLACK, 60, 0.05), "the large picture never showed")
        shown = time.monotonic() - started
        xdotool("key", "a")
        self.assertEqual(wait_exit(proc, 20), 0)
        return shown

    def end_by(self, action, slot_one):
        """Starts the saver, ends it with the action (given the process) as soon as the screen is
        black; returns (seconds from the input to the process gone, the screen still black at the
        input)."""
        proc, _ = self.start_black(slot_one)
        black = screen_is(BLACK)
        pressed = time.monotonic()
        action(proc)
        code = wait_exit(proc, 30)
        gone = time.monotonic() - pressed
        self.assertEqual(code, 0)
        self.assertTrue(wait_for(lambda: screen_is(DESKTOP), 5), "the desktop did not come back")
        return gone, black

    def test_a_key_or_a_mouse_jump_mid_decode_ends_the_process_before_the_decode_could_finish(self):
        # On Windows a process that returns from WinMain while the worker's decoder holds the heap
        # or loader locks can hang in its exit; the program ends itself at once then. Wine's exit
        # does not hang that way, so this passes under Wine with or without that guard: the guard
        # is not shown here.
        decode = self.time_to_picture()
        idle, _ = self.end_by(lambda proc: xdotool("key", "a"), None)

        def jump(proc):
            # The saver's first mouse event only records where the pointer is, and warps that
            # reach a busy saver before it reads its queue arrive as one event: moved in one
            # command, the two warps leave it running. So the pointer moves on, as a hand moves a
            # mouse, until the process is gone.
            xdotool("mousemove", 200, 200)
            for step in range(100):
                if proc.poll() is not None:
                    break
                xdotool("mousemove", 320 + 10 * (step % 2), 260)

        for name, action in (("key", lambda proc: xdotool("key", "a")), ("mouse jump", jump)):
            with self.subTest(name):
                gone, black = self.end_by(action, self.large)
                print(f"\n{name}: process gone {gone * 1000:.0f} ms after the input, mid-decode; "
                      f"idle {idle * 1000:.0f} ms; black to picture without input {decode * 1000:.0f} ms")
                self.assertTrue(black, "the picture was up already: the input came after the decode")
                # Input at the black screen, the process gone before the picture could have been up.
                self.assertLess(gone, decode * 0.5, "ending waited for the decode")

    def test_black_comes_as_soon_with_the_large_picture_in_slot_one_as_with_none(self):
        empty = []
        large = []
        for _ in range(3):
            proc, t = self.start_black(None)
            empty.append(t)
            xdotool("key", "a")
            self.assertEqual(wait_exit(proc, 20), 0)
            proc, t = self.start_black(self.large)
            large.append(t)
            xdotool("key", "a")
            self.assertEqual(wait_exit(proc, 30), 0)
            harness.reg_delete_all()
        empty.sort()
        large.sort()
        print(f"\nstart to black: empty store {empty[1] * 1000:.0f} ms, 12000 x 9000 in slot 1 {large[1] * 1000:.0f} ms")
        # The preload runs on the worker: it never holds the window back by a decode's length.
        decode = self.time_to_picture()
        self.assertLess(large[1] - empty[1], decode * 0.5)


if __name__ == "__main__":
    unittest.main()
