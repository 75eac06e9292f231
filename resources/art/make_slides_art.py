#!/usr/bin/python3
"""Draws the demo slideshow's pictures and icons into one folder:

  images/1.jpg 2.png 3.jpg 4.png   650x380 slides, each with its number in large digits;
                                   the last one carries a "start" button
  icons/close.png left.png right.png   32-bit PNG icons with transparent parts

usage: make_slides_art.py OUTPUT_FOLDER
The button of the last slide lies at BUTTON (x, y, width, height); the settings file
names the same area. Printed with --button for the build to read.
"""
import os
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 650, 380
SCALE = 4  # drawn at four times the size, then reduced: smooth edges
BUTTON = (245, 288, 160, 46)

# Slide number, file, top and bottom colour of its background.
SLIDES = [
    (1, '1.jpg', (26, 92, 170), (12, 44, 96)),
    (2, '2.png', (32, 140, 88), (14, 70, 44)),
    (3, '3.jpg', (196, 104, 28), (110, 52, 10)),
    (4, '4.png', (120, 52, 150), (58, 22, 78)),
]

# Seven segments: a top, b upper right, c lower right, d bottom, e lower left,
# f upper left, g middle.
DIGITS = {1: 'bc', 2: 'abged', 3: 'abgcd', 4: 'fgbc', 5: 'afgcd', 6: 'afgedc', 7: 'abc', 8: 'abcdefg', 9: 'abcdfg'}


def segment_boxes(x, y, w, h, t):
    half = h // 2
    return {
        'a': (x + t, y, x + w - t, y + t),
        'b': (x + w - t, y + t, x + w, y + half),
        'c': (x + w - t, y + half, x + w, y + h - t),
        'd': (x + t, y + h - t, x + w - t, y + h),
        'e': (x, y + half, x + t, y + h - t),
        'f': (x, y + t, x + t, y + half),
        'g': (x + t, y + half - t // 2, x + w - t, y + half + t - t // 2),
    }


def draw_digit(draw, n, x, y, w, h, t, colour):
    boxes = segment_boxes(x, y, w, h, t)
    for s in DIGITS[n]:
        x0, y0, x1, y1 = boxes[s]
        draw.rounded_rectangle((x0 * SCALE, y0 * SCALE, x1 * SCALE - 1, y1 * SCALE - 1), radius=t * SCALE // 3,
                               fill=colour)


def slide(number, top, bottom, last):
    im = Image.new('RGB', (WIDTH * SCALE, HEIGHT * SCALE))
    draw = ImageDraw.Draw(im)
    for y in range(HEIGHT * SCALE):
        t = y / (HEIGHT * SCALE - 1)
        draw.line([(0, y), (WIDTH * SCALE, y)], fill=tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)))
    # A light band with one dot per slide, the current one filled.
    draw.rectangle((0, 0, WIDTH * SCALE, 40 * SCALE), fill=tuple(min(255, c + 40) for c in top))
    for i in range(len(SLIDES)):
        cx, cy, r = (30 + 26 * i) * SCALE, 20 * SCALE, 7 * SCALE
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(255, 255, 255), width=2 * SCALE,
                     fill=(255, 255, 255) if i + 1 == number else None)
    draw_digit(draw, number, 270, 80, 110, 180, 24, (255, 255, 255))
    if last:
        x, y, w, h = BUTTON
        draw.rounded_rectangle((x * SCALE, y * SCALE, (x + w) * SCALE - 1, (y + h) * SCALE - 1), radius=10 * SCALE,
                               fill=(250, 210, 60), outline=(255, 255, 255), width=2 * SCALE)
        # A "go" arrow on the button.
        cx, cy = x + w // 2, y + h // 2
        draw.polygon([((cx - 10) * SCALE, (cy - 12) * SCALE), ((cx + 12) * SCALE, cy * SCALE),
                      ((cx - 10) * SCALE, (cy + 12) * SCALE)], fill=(80, 40, 10))
    return im.resize((WIDTH, HEIGHT), Image.LANCZOS)


def icon(size, shape):
    """A dark translucent disc with a white glyph, on a transparent square."""
    im = Image.new('RGBA', (size * SCALE, size * SCALE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(im)
    draw.ellipse((SCALE, SCALE, (size - 1) * SCALE, (size - 1) * SCALE), fill=(20, 20, 20, 150))
    w = max(2, size // 8) * SCALE
    c = size * SCALE / 2
    q = size * SCALE / 5
    if shape == 'close':
        draw.line([(c - q, c - q), (c + q, c + q)], fill=(255, 255, 255, 255), width=w)
        draw.line([(c - q, c + q), (c + q, c - q)], fill=(255, 255, 255, 255), width=w)
    else:
        d = -1 if shape == 'left' else 1
        draw.line([(c - d * q / 2, c - q), (c + d * q / 2, c), (c - d * q / 2, c + q)], fill=(255, 255, 255, 255),
                  width=w, joint='curve')
    return im.resize((size, size), Image.LANCZOS)


def main(argv):
    if len(argv) == 2 and argv[1] == '--button':
        print(','.join(str(v) for v in BUTTON))
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(os.path.join(out, 'images'), exist_ok=True)
    os.makedirs(os.path.join(out, 'icons'), exist_ok=True)
    for number, name, top, bottom in SLIDES:
        im = slide(number, top, bottom, number == len(SLIDES))
        path = os.path.join(out, 'images', name)
        if name.endswith('.jpg'):
            im.save(path, 'JPEG', quality=90)
        else:
            im.save(path, 'PNG')
    icon(20, 'close').save(os.path.join(out, 'icons', 'close.png'))
    icon(32, 'left').save(os.path.join(out, 'icons', 'left.png'))
    icon(32, 'right').save(os.path.join(out, 'icons', 'right.png'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
