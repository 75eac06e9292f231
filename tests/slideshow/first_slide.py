#!/usr/bin/env python3
"""first_slide.py SHOT SLIDE X Y SECONDS: brings the launcher's 650x380 window at X, Y to
the first slide with the pointer resting inside it, waits until the screen shows that
state, and saves the whole screen as SHOT.

With the pointer away, whether the right arrow shows over the first slide depends on
whether the window happened to paint after its layout tick. The pointer entering the
window paints the slide and the arrows the first slide has (only the right one) at once,
so the picture is the same on every run. The pointer rests clear of the arrows and the
close icon; when the window took it in before its layout tick (the arrows have no place
yet) it leaves and comes back. Exit status 1 when the state did not come within SECONDS
(the last look is saved all the same)."""
import os
import subprocess
import sys
import time

from PIL import Image, ImageChops, ImageGrab

WIDTH, HEIGHT = 650, 380
RIGHT_ARROW = (604, 178, 643, 210)  # placed by the layout tick, in window pixels
REST = (325, 300)  # inside the window, on no arrow, icon or button


def differing(window, slide):
    """Points of the slide's own area that do not show the slide (the edge, where the
    picture control's frame may lie over it, and the icons are left out)."""
    points = [(x, y) for y in range(4, HEIGHT - 4, 12) for x in range(4, WIDTH - 4, 12)
              if not 170 <= y <= 215 and not (x >= 610 and y < 40)]
    # The slide is a JPEG: Wine's decoder and Pillow's round a little differently, most
    # at sharp edges.
    off = [p for p in points if max(abs(a - b) for a, b in zip(window.getpixel(p), slide.getpixel(p))) > 12]
    return off if len(off) > len(points) // 50 else []


def right_arrow_drawn(window, slide):
    diff = ImageChops.difference(window.crop(RIGHT_ARROW), slide.crop(RIGHT_ARROW)).convert("L")
    return sum(1 for v in diff.getdata() if v > 40) > 50


def pointer(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)


def main():
    shot, slide_path = sys.argv[1], sys.argv[2]
    x, y, seconds = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    slide = Image.open(slide_path).convert("RGB")
    deadline = time.monotonic() + seconds
    pointer(x + REST[0], y + REST[1])
    entered = time.monotonic()
    previous = None
    while True:
        screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
        window = screen.crop((x, y, x + WIDTH, y + HEIGHT))
        off = differing(window, slide)
        arrow = right_arrow_drawn(window, slide)
        if not off and arrow:
            if previous is not None and ImageChops.difference(window, previous).getbbox() is None:
                screen.save(shot)
                return 0
            previous = window
        else:
            previous = None
            if not off and time.monotonic() - entered > 2:
                # Taken in before the layout tick: out and in again. Wine notices the leave
                # on a timer of its own, so the pointer stays out a while (should it not,
                # this comes round again).
                pointer(2, 2)
                time.sleep(1)
                pointer(x + REST[0], y + REST[1])
                entered = time.monotonic()
        if time.monotonic() > deadline:
            screen.save(shot)
            print(f"last look: {len(off)} points not the first slide's {off[:5]}, "
                  f"right arrow {'drawn' if arrow else 'not drawn'}")
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
