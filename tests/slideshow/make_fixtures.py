#!/usr/bin/python3
"""Pictures and icons of the slideshow tests, in HOST/images and HOST/icons.

Slides are 650x380 solid colours (the colours of SlideTestSupport.h); tint.png is blue
at half alpha. The same colours come as GIF, TIFF and ICO, as a 6000x4000 camera JPEG and
as a JPEG with a stray byte between two of its markers; pattern.png (1000x700) and
wide.jpg (1000x200) carry a fine pattern, so that a slide scaled another way shows. The icons are 32-bit PNGs with a known layout: right.png and left.png are
32x32 with columns 0-9 transparent, 10-19 black at alpha 128 and 20-31 opaque magenta;
close.png is 16x16, transparent but for an opaque black 8x8 square in its middle.

usage: make_fixtures.py HOST
"""
import os
import sys

from PIL import Image

host = sys.argv[1]
os.makedirs(os.path.join(host, 'images'), exist_ok=True)
os.makedirs(os.path.join(host, 'icons'), exist_ok=True)

for name, colour in (('s1.jpg', (200, 40, 40)), ('s2.png', (40, 160, 60)), ('s3.jpg', (40, 60, 200)),
                     ('s4.png', (220, 200, 40))):
    im = Image.new('RGB', (650, 380), colour)
    path = os.path.join(host, 'images', name)
    if name.endswith('.jpg'):
        im.save(path, 'JPEG', quality=95)
    else:
        im.save(path, 'PNG')
# A smaller picture, stretched to the window.
Image.new('RGB', (65, 38), (40, 60, 200)).save(os.path.join(host, 'images', 'small.png'))
Image.new('RGBA', (650, 380), (0, 0, 255, 128)).save(os.path.join(host, 'images', 'tint.png'))
Image.new('RGB', (650, 380), (220, 200, 40)).save(os.path.join(host, 'images', 'slide.gif'))
Image.new('RGB', (650, 380), (40, 60, 200)).save(os.path.join(host, 'images', 'slide.tif'))
Image.new('RGB', (64, 64), (40, 160, 60)).save(os.path.join(host, 'images', 'slide.ico'), sizes=[(64, 64)])
Image.new('RGB', (6000, 4000), (200, 40, 40)).save(os.path.join(host, 'images', 'camera.jpg'), 'JPEG', quality=95)
# Decoders skip bytes that are no marker between two segments (with a warning).
with open(os.path.join(host, 'images', 's1.jpg'), 'rb') as f:
    jpeg = f.read()
app0_end = 4 + ((jpeg[4] << 8) | jpeg[5])
with open(os.path.join(host, 'images', 'stray.jpg'), 'wb') as f:
    f.write(jpeg[:app0_end] + b'\x00' + jpeg[app0_end:])


def pattern(width, height):
    im = Image.new('RGB', (width, height))
    im.putdata([((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256) for y in range(height) for x in range(width)])
    return im


pattern(1000, 700).save(os.path.join(host, 'images', 'pattern.png'))
pattern(1000, 200).save(os.path.join(host, 'images', 'wide.jpg'), 'JPEG', quality=90)
with open(os.path.join(host, 'images', 'broken.jpg'), 'wb') as f:
    f.write(b'not a picture at all')

arrow = Image.new('RGBA', (32, 32), (0, 0, 0, 0))
for x in range(32):
    for y in range(32):
        if 10 <= x < 20:
            arrow.putpixel((x, y), (0, 0, 0, 128))
        elif x >= 20:
            arrow.putpixel((x, y), (255, 0, 255, 255))
arrow.save(os.path.join(host, 'icons', 'right.png'))
arrow.save(os.path.join(host, 'icons', 'left.png'))
close = Image.new('RGBA', (16, 16), (0, 0, 0, 0))
for x in range(4, 12):
    for y in range(4, 12):
        close.putpixel((x, y), (0, 0, 0, 255))
close.save(os.path.join(host, 'icons', 'close.png'))
