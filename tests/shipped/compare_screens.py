#!/usr/bin/env python3
"""compare_screens.py TEST_WORK: every window the end-to-end drivers saw of the shipped
i686 images (in TEST_WORK/<test>_i686/) against the same window of the x86_64 twins
(TEST_WORK/<test>/), pixel by pixel. They must be identical, except in the regions
listed with the reason for each."""
import sys
from pathlib import Path

from PIL import Image

SCREEN = (1024, 768)


def centred(width, height):
    """The box of a window of that size centred on the tests' screen."""
    x, y = (SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2
    return (x, y, x + width, y + height)


# test, file, crop of the saved picture (None: all of it), regions allowed to differ:
# (left, top, right, bottom, why), in the cropped picture's coordinates.
# The slideshow's picture control is a framed static control, and the slide is drawn over
# it from the window's paint: whichever of the two paints comes last after the layout tick
# (the order varies from run to run on either architecture) decides whether the frame or
# the slide's own pixels show on the window's edge.
EDGE = "the picture control's frame or the slide on the window's edge, by the order of two paints"
PAIRS = [
    ("wizard_test", "wizard-page-0.png", None, []),
    ("wizard_test", "wizard-page-1.png", None, []),
    ("wizard_test", "wizard-page-2.png", None, []),
    ("wizard_test", "wizard-page-2-failed.png", None, []),
    ("uninstall_test", "confirmation.png", None, []),
    ("uninstall_test", "page1.png", None, [
        (20, 290, 530, 340, "page 1 is caught while files go: its step text and bar show how far the removal was")]),
    ("uninstall_test", "page2.png", None, []),
    ("uninstall_test", "running.png", None, []),
    ("uninstall_test", "refusal.png", None, []),
    ("uninstall_test", "linked-refusal.png", None, []),
    ("uninstall_test", "page2-incomplete.png", None, []),
    ("skin_test", "msg-kind-0.png", centred(286, 148), []),
    ("skin_test", "msg-kind-1.png", centred(286, 148), []),
    ("skin_test", "msg-kind-2.png", centred(286, 148), []),
    ("slideshow_test", "demo-slides.png", centred(650, 380), [(x0, y0, x1, y1, EDGE) for x0, y0, x1, y1 in (
        (0, 0, 650, 2), (0, 378, 650, 380), (0, 0, 2, 380), (648, 0, 650, 380))]),
]


def differences(a, b, allowed):
    """Pixels that differ outside the allowed regions, and how many differ inside them."""
    outside, inside = [], 0
    pa, pb = a.load(), b.load()
    for y in range(a.height):
        for x in range(a.width):
            if pa[x, y] != pb[x, y]:
                if any(l <= x < r and t <= y < btm for l, t, r, btm, _ in allowed):
                    inside += 1
                else:
                    outside.append((x, y))
    return outside, inside


def main():
    work = Path(sys.argv[1])
    failed = 0
    for test, name, crop, allowed in PAIRS:
        twin, shipped = work / test / name, work / f"{test}_i686" / name
        if not twin.exists() or not shipped.exists():
            print(f"FAIL  {test}/{name}: missing {twin if not twin.exists() else shipped}")
            failed += 1
            continue
        a, b = (Image.open(p).convert("RGB") for p in (twin, shipped))
        if crop:
            a, b = a.crop(crop), b.crop(crop)
        if a.size != b.size:
            print(f"FAIL  {test}/{name}: {a.size} against {b.size}")
            failed += 1
            continue
        outside, inside = differences(a, b, allowed)
        if outside:
            xs, ys = [p[0] for p in outside], [p[1] for p in outside]
            print(f"FAIL  {test}/{name}: {len(outside)} pixels differ in ({min(xs)},{min(ys)})-({max(xs)},{max(ys)})")
            failed += 1
        else:
            why = "; ".join(sorted({r[4] for r in allowed})) if inside else ""
            print(f"ok    {test}/{name}: identical" + (f" but for {inside} pixels: {why}" if inside else ""))
    print(f"shipped screenshots: {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
