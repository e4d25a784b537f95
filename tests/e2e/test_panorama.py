"""A 300-megapixel panorama (30000 x 10000 JPEG) in the built saver, which is large-address-aware
and so has 4 GB of address space under Wine on a 64-bit system: the picture shows (its centre
covers the whole screen in its own colour), the decoder's frame of about 900 MB is given back once
the next slot is up, and a key during its decode ends the saver as fast as on an empty store.

ImageMagick's policy here caps pictures at 128 megapixels and 16k a side, so the fixture is made
under a policy of the test's own (MAGICK_CONFIGURE_PATH); one plain colour at low quality makes it
in a few seconds."""
import os
import time
import unittest

import harness
from harness import DESKTOP, ParkedPictureCase, reg_set, screen_is, wait_exit, wait_for, windows_path, xdotool

WIDTH, HEIGHT = harness.SCREEN_SIZE
BLACK = (0, 0, 0)
PANORAMA = (0x30, 0x70, 0xB0)
SMALL = (0xC0, 0x40, 0x20)
# What a flat colour at quality 30 may be off by in each channel; the desktop (#336699) is further.
TOLERANCE = 6

POLICY = """<policymap>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="memory" value="3GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="disk" value="8GiB"/>
</policymap>
"""


def near(pixel, colour):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, colour))


def screen_near(colour):
    shot = harness.screenshot()
    return all(near(shot.pixel(x, y), colour) for y in range(0, shot.height, 16) for x in range(0, shot.width, 16))


def resident_mb(pid):
    """The process's resident memory in MB; None once it has gone. Wine runs the program in the
    process it was started as."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        return None
    return None


class Panorama(ParkedPictureCase):
    folder_prefix = "velmorant-panorama-"

    @classmethod
    def make_pictures(cls):
        with open(os.path.join(cls.folder, "policy.xml"), "w") as f:
            f.write(POLICY)
        environment = dict(os.environ, MAGICK_CONFIGURE_PATH=cls.folder)
        path = os.path.join(cls.folder, "panorama.jpg")
        harness.run(["convert", "-size", "30000x10000", "xc:#%02X%02X%02X" % PANORAMA, "-quality", "30", path],
                    check=True, env=environment, timeout=120)
        small = os.path.join(cls.folder, "small.bmp")
        harness.run(["convert", "-size", "300x200", "xc:#%02X%02X%02X" % SMALL, "BMP3:" + small], check=True,
                    timeout=60)
        cls.panorama = windows_path(path)
        cls.small = windows_path(small)

    def start_black(self, slot_one, slot_two=None, speed="500"):
        slots = {1: slot_one, 2: slot_two}
        return super().start_black({n: p for n, p in slots.items() if p}, speed)[0]

    def test_the_panorama_shows_and_its_memory_is_given_back_after_the_next_slot(self):
        # Slow enough that each picture stays up for a few screenshots.
        proc = self.start_black(self.panorama, self.small, speed="3000")
        pid = proc.pid
        peak = 0.0

        def panorama_up():
            nonlocal peak
            peak = max(peak, resident_mb(pid) or 0.0)
            return screen_near(PANORAMA)

        started = time.monotonic()
        self.assertTrue(wait_for(panorama_up, 90, 0.2), "the panorama never showed (refused, or black)")
        print(f"\npanorama up {time.monotonic() - started:.1f} s after black; peak seen {peak:.0f} MB")
        # The decoder held the whole frame (3 bytes a pixel under Wine) while it decoded.
        self.assertGreater(peak, 600, "no frame of the panorama's size was seen")
        harness.save_screenshot("panorama")
        # Its centre covers the screen: no black and no desktop anywhere.
        self.assertTrue(screen_near(PANORAMA))
        self.assertTrue(wait_for(lambda: screen_near(SMALL) or not screen_near(PANORAMA), 20, 0.2))
        self.assertTrue(wait_for(lambda: harness.screenshot().pixel(WIDTH // 2, HEIGHT // 2) == SMALL, 20, 0.1),
                        "the next slot never showed")
        # The panorama is decoded ahead again for its next turn once the small one is up: the
        # memory is measured between the two, with the small picture up and its decode done.
        up = resident_mb(pid)
        print(f"with the next slot up: {up:.0f} MB")
        self.assertIsNotNone(up)
        self.assertLess(up, 300, "the panorama's frame was not given back")
        xdotool("key", "a")
        self.assertEqual(wait_exit(proc, 30), 0)

    def test_a_key_during_its_decode_ends_the_saver_as_fast_as_with_an_empty_store(self):
        def end_by_key(slot_one):
            proc = self.start_black(slot_one)
            pid = proc.pid
            if slot_one:
                # Well into the decode: the frame's memory is growing.
                self.assertTrue(wait_for(lambda: (resident_mb(pid) or 0) > 300, 30, 0.02), "no decode seen")
            black = screen_is(BLACK)
            pressed = time.monotonic()
            xdotool("key", "a")
            code = wait_exit(proc, 30)
            gone = time.monotonic() - pressed
            self.assertEqual(code, 0)
            self.assertTrue(black, "the picture was up already: the key came after the decode")
            self.assertTrue(wait_for(lambda: screen_is(DESKTOP), 5), "the desktop did not come back")
            harness.reg_delete_all()
            return gone

        empty = []
        decoding = []
        for _ in range(3):
            empty.append(end_by_key(None))
            decoding.append(end_by_key(self.panorama))
        empty.sort()
        decoding.sort()
        print(f"\nkey to process gone: empty store {empty[1] * 1000:.0f} ms, mid-decode {decoding[1] * 1000:.0f} ms")
        # Within half a second of the empty store's time, however long the decode has to run.
        self.assertLess(decoding[1], empty[1] + 0.5)


if __name__ == "__main__":
    unittest.main()
