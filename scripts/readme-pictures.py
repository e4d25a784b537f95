#!/usr/bin/env python3
"""Takes the pictures the README shows: the real velmorant.scr under Wine, its setup dialog with a
few slots filled and a picture previewed, and the saver showing a picture. Run it through
scripts/readme-pictures.sh, which builds the program and sets up the Wine session; run it again
whenever the look of either window changes.

    python3 scripts/readme-pictures.py OUTPUT_FOLDER
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402
from test_setup import FRAMES, IMAGE1, Dialog, is_pastel, slot_button  # noqa: E402

SCR = os.environ.get("VELMORANT_SCR") or os.path.join(ROOT, "build", "mingw-i686", "src", "velmorant.scr")
SLOT_KEYS = {1: "PictureOne", 2: "PictureTwo", 4: "PictureFour", 7: "PictureSeven", 12: "PictureTwelve"}


def make_photos(folder):
    """Landscape-like pictures: a sky, a sun and two rows of hills, each in its own colours."""
    looks = [("#6fa8dc", "#fff2b3", "#93c47d", "#38761d"), ("#e69138", "#ffe599", "#b4a7d6", "#674ea7"),
             ("#76a5af", "#ffffff", "#a2c4c9", "#134f5c"), ("#c27ba0", "#fce5cd", "#d5a6bd", "#741b47"),
             ("#9fc5e8", "#ffd966", "#b6d7a8", "#274e13")]
    paths = []
    for i, (sky, sun, far, near) in enumerate(looks):
        path = os.path.join(folder, f"photo{i + 1}.jpg")
        subprocess.run(["convert", "-size", "480x320", f"gradient:{sky}-#f3f6f4",
                        "-fill", sun, "-draw", f"circle {330 + 20 * i},{90 - 5 * i} {330 + 20 * i},{58 - 5 * i}",
                        "-fill", far, "-draw", "ellipse 110,330 230,130 180,360",
                        "-draw", "ellipse 400,340 220,110 180,360",
                        "-fill", near, "-draw", "ellipse 260,380 300,120 180,360",
                        "-blur", "0x1", "-quality", "90", path], check=True)
        paths.append(path)
    return paths


def crop(source, box, dest, scale=None):
    x0, y0, x1, y1 = box
    args = ["convert", source, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage"]
    if scale:
        args += ["-resize", scale]
    subprocess.run(args + ["-strip", dest], check=True)


def wait(condition, timeout, what):
    if not harness.wait_for(condition, timeout, 0.2):
        raise SystemExit(f"readme-pictures: {what}")


def setup_dialog_picture(photos, out):
    harness.reg_delete_all()
    for (slot, key), photo in zip(SLOT_KEYS.items(), photos):
        harness.reg_set("PicturePath", key, harness.windows_path(photo))
    harness.reg_set("ImageSpeed", "Speed", "3000")
    harness.paint_desktop()
    proc = subprocess.Popen(["wine", SCR, "/c"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        dialog = Dialog(96)
        wait(lambda: harness.find_windows("Lorrimane") and is_pastel(harness.screenshot().pixel(dialog.x + 2,
                                                                                                  dialog.y + 2)),
             20, "the setup dialog did not open")
        # Slot 4's button opens the file dialog on its stored path; confirming it previews the picture.
        x0, y0, x1, y1 = dialog.rect(slot_button(4), FRAMES["Frame1"])
        harness.xdotool("mousemove", (x0 + x1) // 2, (y0 + y1) // 2)
        harness.xdotool("click", 1)
        found = harness.wait_for(lambda: harness.find_windows("Open"), 15)
        if not found:
            raise SystemExit("readme-pictures: the file dialog did not open")
        geometry = harness.xdotool("getwindowgeometry", "--shell", found[0]).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        # A first click on the dialog's own background, so that it takes keys; then confirm the name.
        harness.xdotool("mousemove", int(values["X"]) + 8, int(values["Y"]) + int(values["HEIGHT"]) - 8)
        harness.xdotool("click", 1)
        harness.xdotool("key", "Return")
        wait(lambda: not harness.find_windows("Open"), 15, "the file dialog stayed open")
        px0, py0, px1, py1 = dialog.rect(IMAGE1, FRAMES["Frame2"])
        # The empty preview is button face all over.
        wait(lambda: harness.screenshot().pixel((px0 + px1) // 2, (py0 + py1) // 2) != (245, 245, 245),
             15, "the preview stayed empty")
        harness.xdotool("mousemove", 1000, 760)
        time.sleep(0.5)  # the pointer's last repaint
        shot = os.path.join(tempfile.gettempdir(), "velmorant-readme-setup.png")
        subprocess.run(["import", "-silent", "-window", "root", shot], check=True)
        crop(shot, (dialog.x - 4, dialog.y - 4, dialog.x + dialog.width + 4, dialog.y + dialog.height + 4),
             os.path.join(out, "setup-dialog.png"))
    finally:
        proc.kill()
        proc.wait()


def saver_picture(photos, out):
    harness.reg_delete_all()
    harness.reg_set("PicturePath", "PictureOne", harness.windows_path(photos[0]))
    harness.reg_set("ImageSpeed", "Speed", "800")
    harness.xdotool("mousemove", 0, 0)
    proc = subprocess.Popen(["wine", SCR, "/s"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        w, h = harness.SCREEN_SIZE
        wait(lambda: harness.screenshot().pixel(w // 2, h // 2) != (0, 0, 0) and
             harness.screenshot().pixel(5, 5) == (0, 0, 0), 20, "the saver showed no picture")
        shot = os.path.join(tempfile.gettempdir(), "velmorant-readme-saver.png")
        subprocess.run(["import", "-silent", "-window", "root", shot], check=True)
        crop(shot, (0, 0, w, h), os.path.join(out, "saver.png"), "50%")
        harness.xdotool("key", "space")
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    harness.reg_delete_all()


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs"))
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velmorant-readme-") as folder:
        photos = make_photos(folder)
        setup_dialog_picture(photos, out)
        saver_picture(photos, out)
    for name, size in (("setup-dialog.png", (341, 317)), ("saver.png", (512, 384))):
        identify = subprocess.run(["identify", "-format", "%w %h", os.path.join(out, name)], capture_output=True,
                                  text=True, check=True).stdout.split()
        if tuple(map(int, identify)) != size:
            raise SystemExit(f"readme-pictures: {name} is {identify}, not {size}")
    print("readme-pictures: wrote", os.path.join(out, "setup-dialog.png"), "and", os.path.join(out, "saver.png"))


if __name__ == "__main__":
    main()
