#!/usr/bin/python3
"""Checks the generated artwork of setup's windows: the resource fragment, every bitmap's
format and colour key, the cursor, the icon, that the pieces fit the backgrounds they sit
on, and that windres of both targets compiles the fragment with every resource in it.

Pixels are read with Pillow, a decoder independent of the generator.
Environment: KESTRANE_BINARY_DIR (the build tree), KESTRANE_TEST_WORK (scratch folder).
"""
import os
import re
import struct
import subprocess
import sys
import unittest

from PIL import Image

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                'resources', 'art'))
import resource_ids  # noqa: E402  setup's resource ids, read from the header the code uses

ART = os.path.join(os.environ.get('KESTRANE_BINARY_DIR', '.'), 'art')
WORK = os.environ.get('KESTRANE_TEST_WORK', os.path.join(ART, 'check'))
KEY = (255, 0, 0)

ID = resource_ids.read()
BACKGROUND, SEPARATOR, UNDERLINE, RULE, FILL = (
    ID[n] for n in ('IDB_WIZARD_BACKGROUND', 'IDB_TITLE_SEPARATOR', 'IDB_STEP_UNDERLINE', 'IDB_HEADING_RULE',
                    'IDB_PROGRESS_FILL'))
MINIMISE, MINIMISE_HOVER, CLOSE, CLOSE_HOVER, BUTTON, BUTTON_HOVER = (
    ID[n] for n in ('IDB_MINIMISE', 'IDB_MINIMISE_HOVER', 'IDB_CLOSE', 'IDB_CLOSE_HOVER', 'IDB_BUTTON',
                    'IDB_BUTTON_HOVER'))
MSG_BACKGROUND, MSG_CLOSE, MSG_CLOSE_HOVER, MSG_BUTTON, MSG_BUTTON_HOVER = (
    ID[n] for n in ('IDB_MSG_BACKGROUND', 'IDB_MSG_CLOSE', 'IDB_MSG_CLOSE_HOVER', 'IDB_MSG_BUTTON',
                    'IDB_MSG_BUTTON_HOVER'))
MSG_NOTICE, MSG_ERROR, MSG_QUESTION = (
    ID[n] for n in ('IDB_MSG_ICON_NOTICE', 'IDB_MSG_ICON_ERROR', 'IDB_MSG_ICON_QUESTION'))

# id: (width, height, bits per pixel) as setup's windows use them.
BITMAPS = {
    BACKGROUND: (550, 385, 24), SEPARATOR: (2, 28, 24), UNDERLINE: (38, 2, 24), RULE: (396, 2, 24),
    FILL: (483, 8, 24), MINIMISE: (22, 22, 24), MINIMISE_HOVER: (22, 22, 24), CLOSE: (22, 22, 24),
    CLOSE_HOVER: (22, 22, 24), BUTTON: (60, 21, 24), BUTTON_HOVER: (60, 21, 24),
    MSG_BACKGROUND: (207, 132, 24), MSG_CLOSE: (37, 18, 24), MSG_CLOSE_HOVER: (37, 18, 24),
    MSG_BUTTON: (48, 19, 24), MSG_BUTTON_HOVER: (48, 19, 24), MSG_NOTICE: (36, 36, 24),
    MSG_QUESTION: (36, 36, 24), MSG_ERROR: (36, 36, 24),
}
ROUNDED = {BACKGROUND, MSG_BACKGROUND}  # backgrounds whose corners are cut out with the colour key
CURSOR_ID, ICON_ID = ID['IDC_HAND_POINTER'], ID['IDI_SETUP']
RT_CURSOR, RT_BITMAP, RT_ICON, RT_GROUP_CURSOR, RT_GROUP_ICON = 1, 2, 3, 12, 14


def fragment():
    """{(type, id): path} from setup_art.rc."""
    items = {}
    with open(os.path.join(ART, 'setup_art.rc'), encoding='ascii') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('//'):
                continue
            m = re.fullmatch(r'(\d+)\s+(BITMAP|CURSOR|ICON)\s+"([^"]+)"', line)
            assert m, 'unexpected line in setup_art.rc: %r' % line
            items[(m.group(2), int(m.group(1)))] = m.group(3)
    return items


def bitmap_path(res_id):
    return fragment()[('BITMAP', res_id)]


def rgb(res_id):
    return Image.open(bitmap_path(res_id)).convert('RGB')


def lum(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def mean(im, box):
    px = list(im.crop(box).getdata())
    return tuple(sum(p[i] for p in px) / len(px) for i in range(3))


class Fragment(unittest.TestCase):
    def test_lists_every_item_once_with_an_absolute_existing_path(self):
        items = fragment()
        expected = {('BITMAP', i) for i in BITMAPS} | {('CURSOR', CURSOR_ID), ('ICON', ICON_ID)}
        self.assertEqual(set(items), expected)
        for key, path in items.items():
            with self.subTest(item=key):
                self.assertTrue(os.path.isabs(path), path)
                self.assertNotIn('\\', path)
                self.assertTrue(os.path.isfile(path), path)


class Bitmaps(unittest.TestCase):
    def test_headers_sizes_and_depths(self):
        for res_id, (w, h, bits) in BITMAPS.items():
            with self.subTest(id=res_id):
                with open(bitmap_path(res_id), 'rb') as f:
                    data = f.read()
                magic, file_size, _, _, offset = struct.unpack_from('<2sIHHI', data)
                (hdr, width, height, planes, bit_count, compression,
                 image_size) = struct.unpack_from('<IiiHHII', data, 14)
                self.assertEqual((magic, file_size, hdr, planes, compression), (b'BM', len(data), 40, 1, 0))
                self.assertEqual((width, height, bit_count), (w, h, bits))
                stride = (w * bits // 8 + 3) // 4 * 4
                self.assertEqual(offset, 54)
                self.assertEqual(len(data) - offset, stride * h)
                self.assertEqual(Image.open(bitmap_path(res_id)).size, (w, h))

    def test_key_colour_only_outside_rounded_outlines(self):
        for res_id in BITMAPS:
            with self.subTest(id=res_id):
                im = rgb(res_id)
                w, h = im.size
                px = im.load()
                red = {(x, y) for y in range(h) for x in range(w) if px[x, y] == KEY}
                if res_id not in ROUNDED:
                    self.assertEqual(red, set())
                    continue
                self._check_corners(red, w, h)
                # Anti-aliased edges next to the cut-out blend into the window, not into red.
                for x, y in red:
                    for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                        if 0 <= nx < w and 0 <= ny < h and (nx, ny) not in red:
                            r, g, b = px[nx, ny]
                            self.assertFalse(r > g + 40 and r > b + 40, (nx, ny, px[nx, ny]))

    def _check_corners(self, red, w, h):
        # Fold every corner onto the top-left one: the same small staircase in all four.
        corners = []
        for fx, fy in ((False, False), (True, False), (False, True), (True, True)):
            corners.append({(w - 1 - x if fx else x, h - 1 - y if fy else y) for x, y in red
                            if (x >= w // 2) == fx and (y >= h // 2) == fy})
        self.assertTrue(all(c == corners[0] for c in corners), 'corners differ')
        top_left = corners[0]
        self.assertIn((0, 0), top_left)
        limit = 12
        for x, y in top_left:
            self.assertTrue(x < limit and y < limit, 'key colour away from a corner at %d,%d' % (x, y))
            # Closed toward the corner: the cut-out is a staircase, no hole inside the outline.
            if x > 0:
                self.assertIn((x - 1, y), top_left)
            if y > 0:
                self.assertIn((x, y - 1), top_left)
        self.assertNotIn((limit - 1, 0), top_left)
        self.assertNotIn((0, limit - 1), top_left)


class Layout(unittest.TestCase):
    """The pieces show what they are meant to and sit seamlessly on their backgrounds."""

    def test_wizard_background_regions(self):
        im = rgb(BACKGROUND)
        r, g, b = mean(im, (200, 5, 400, 30))
        self.assertTrue(b > r + 60 and b > 150, 'title band is not blue')
        self.assertGreater(lum(mean(im, (20, 260, 530, 340))), 235, 'text panel is not light')
        r, g, b = mean(im, (20, 352, 530, 383))
        self.assertTrue(lum((r, g, b)) > 200 and b >= r and g > r, 'button band is not light cyan')
        for x, y in ((275, 0), (275, 384), (0, 190), (549, 190)):
            self.assertLess(lum(im.getpixel((x, y))), 80, 'no dark edge at %d,%d' % (x, y))
        # White step names and dark grey ones are both readable on the step ribbon.
        ribbon = mean(im, (25, 50, 150, 66))
        self.assertGreater(lum((255, 255, 255)) - lum(ribbon), 70)
        self.assertGreater(lum(ribbon) - 51, 60)

    def test_pieces_match_the_background_where_they_sit(self):
        bg = rgb(BACKGROUND)
        placed = [(MINIMISE, 499, 2), (MINIMISE_HOVER, 499, 2), (CLOSE, 525, 2), (CLOSE_HOVER, 525, 2),
                  (BUTTON, 390, 356), (BUTTON_HOVER, 390, 356), (BUTTON, 460, 356), (SEPARATOR, 496, 2)]
        for res_id, left, top in placed:
            with self.subTest(id=res_id):
                im = rgb(res_id)
                w, h = im.size
                for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
                    a, b = im.getpixel((x, y)), bg.getpixel((left + x, top + y))
                    self.assertLessEqual(max(abs(a[i] - b[i]) for i in range(3)), 24,
                                         'corner %d,%d: %s on %s' % (x, y, a, b))

    def test_title_band_glyphs(self):
        # Minimise: a white dash, and nothing white above it. Close: a white, mirror-symmetric cross.
        for normal, hover in ((MINIMISE, MINIMISE_HOVER), (CLOSE, CLOSE_HOVER)):
            a, b = rgb(normal), rgb(hover)
            self.assertLess(lum(b.getpixel((3, 11))), lum(a.getpixel((3, 11))) - 20, 'hover not darker')
            for im in (a, b):
                white = {(x, y) for y in range(22) for x in range(22) if im.getpixel((x, y)) == (255, 255, 255)}
                self.assertGreater(len(white), 10)
                if normal == MINIMISE:
                    rows = {y for _, y in white}
                    self.assertLessEqual(max(rows) - min(rows), 2)
                    self.assertGreaterEqual(max(x for x, _ in white) - min(x for x, _ in white), 7)
                else:
                    self.assertEqual(white, {(21 - x, y) for x, y in white})
                    self.assertEqual(white, {(y, x) for x, y in white})

    def test_message_dialog_regions_and_icons(self):
        bg = rgb(MSG_BACKGROUND)
        self.assertLess(lum(mean(bg, (10, 3, 190, 15))), 100, 'title band is not dark grey')
        self.assertEqual(bg.getpixel((100, 60)), (255, 255, 255))
        footer = mean(bg, (10, 108, 190, 126))
        self.assertTrue(215 < lum(footer) < 250, 'footer is not light grey')
        self.assertEqual(rgb(MSG_CLOSE).getpixel((0, 0)), bg.getpixel((100, 5)))
        for res_id in (MSG_BUTTON, MSG_BUTTON_HOVER):
            self.assertEqual(rgb(res_id).getpixel((0, 0)), bg.getpixel((150, 115)))
        hue = {MSG_NOTICE: lambda r, g, b: r > 200 and g > 150 and b < 100,     # yellow
               MSG_ERROR: lambda r, g, b: r > 200 and 60 < g < 160 and b < 80,  # orange
               MSG_QUESTION: lambda r, g, b: b > r + 80}                          # blue
        for res_id, is_hue in hue.items():
            with self.subTest(id=res_id):
                im = rgb(res_id)
                for corner in ((0, 0), (35, 0), (0, 35), (35, 35)):
                    self.assertEqual(im.getpixel(corner), (255, 255, 255))
                self.assertTrue(is_hue(*mean(im, (9, 24, 27, 29))), mean(im, (9, 24, 27, 29)))

    def test_progress_runs_blue_to_green_and_faces_differ(self):
        bar = rgb(FILL)
        r, g, b = mean(bar, (0, 2, 20, 6))
        self.assertGreater(b, g)
        r, g, b = mean(bar, (463, 2, 483, 6))
        self.assertGreater(g, b)
        r, g, b = mean(rgb(BUTTON_HOVER), (5, 5, 55, 16))
        self.assertTrue(b > g and r > g, 'hover face is not lavender')


class Pointer(unittest.TestCase):
    def test_hand_cursor(self):
        with open(fragment()[('CURSOR', CURSOR_ID)], 'rb') as f:
            data = f.read()
        self.assertEqual(struct.unpack_from('<HHH', data), (0, 2, 1))
        w, h, _, _, hot_x, hot_y, size, offset = struct.unpack_from('<BBBBHHII', data, 6)
        self.assertEqual((w, h, hot_x, hot_y), (32, 32, 6, 0))
        self.assertEqual(offset + size, len(data))
        _, bw, bh, planes, bits = struct.unpack_from('<IiiHH', data, offset)
        self.assertEqual((bw, bh, planes, bits), (32, 64, 1, 1))
        xor = data[offset + 48:offset + 48 + 128]
        and_mask = data[offset + 48 + 128:offset + 48 + 256]

        def bit(mask, x, y):
            return (mask[(31 - y) * 4 + x // 8] >> (7 - x % 8)) & 1
        drawn = {(x, y) for y in range(32) for x in range(32) if not bit(and_mask, x, y)}
        white = {p for p in drawn if bit(xor, *p)}
        self.assertIn((6, 0), drawn, 'the hot spot is not on the fingertip')
        self.assertIn((6, 1), white, 'the fingertip is not filled')
        self.assertTrue(100 < len(white) < 400 and len(drawn - white) > 40)
        self.assertEqual(min(y for _, y in drawn), 0)
        # No stray inverting pixels: transparent pixels have a clear XOR bit.
        self.assertFalse(any(bit(xor, x, y) for y in range(32) for x in range(32) if (x, y) not in drawn))

    def test_icon_sizes(self):
        path = fragment()[('ICON', ICON_ID)]
        with open(path, 'rb') as f:
            data = f.read()
        reserved, kind, count = struct.unpack_from('<HHH', data)
        self.assertEqual((reserved, kind), (0, 1))
        sizes = []
        for i in range(count):
            w, h, _, _, planes, bits, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
            self.assertEqual((w, bits), (h, 32))
            self.assertEqual(struct.unpack_from('<iiH', data, offset + 4)[:2], (w, 2 * h))
            sizes.append(w)
        self.assertEqual(sorted(sizes), [16, 32, 48])
        ico = Image.open(path)
        self.assertEqual(sorted(ico.info['sizes']), [(16, 16), (32, 32), (48, 48)])
        for s in (16, 32, 48):
            ico.size = (s, s)
            im = ico.copy().convert('RGBA')
            self.assertEqual(im.size, (s, s))
            self.assertEqual(im.getpixel((0, 0))[3], 0, 'corner of the %d px icon not clear' % s)
            self.assertEqual(im.getpixel((s // 2, s - 2))[3], 255)


def parse_res(data):
    """{(type, id): bytes} of a .res file with numeric types and names."""
    out, pos = {}, 0
    while pos + 8 <= len(data):
        data_size, header_size = struct.unpack_from('<II', data, pos)
        ids = []
        at = pos + 8
        for _ in range(2):
            if struct.unpack_from('<H', data, at)[0] == 0xFFFF:
                ids.append(struct.unpack_from('<H', data, at + 2)[0])
                at += 4
            else:
                end = data.index(b'\0\0', at)
                end += (end - at) % 2
                ids.append(data[at:end].decode('utf-16-le'))
                at = end + 2
        body = pos + header_size
        if data_size:
            out[tuple(ids)] = data[body:body + data_size]
        pos = (body + data_size + 3) & ~3
    return out


class Windres(unittest.TestCase):
    def test_both_targets_compile_the_fragment(self):
        os.makedirs(WORK, exist_ok=True)
        rc = os.path.join(WORK, 'art_probe.rc')
        with open(rc, 'w', encoding='ascii') as f:
            f.write('#include "setup_art.rc"\n')
        for triplet in ('i686-w64-mingw32', 'x86_64-w64-mingw32'):
            with self.subTest(target=triplet):
                obj = os.path.join(WORK, 'art_probe_%s.o' % triplet)
                res = os.path.join(WORK, 'art_probe_%s.res' % triplet)
                windres = triplet + '-windres'
                subprocess.run([windres, '-I', ART, '-i', rc, '-O', 'coff', '-o', obj], check=True)
                subprocess.run([windres, '-J', 'coff', '-i', obj, '-O', 'res', '-o', res], check=True)
                with open(res, 'rb') as f:
                    resources = parse_res(f.read())
                bitmaps = {name for kind, name in resources if kind == RT_BITMAP}
                self.assertEqual(bitmaps, set(BITMAPS))
                for res_id in BITMAPS:
                    with open(bitmap_path(res_id), 'rb') as f:
                        self.assertEqual(resources[(RT_BITMAP, res_id)], f.read()[14:])
                self.assertIn((RT_GROUP_CURSOR, CURSOR_ID), resources)
                self.assertIn((RT_GROUP_ICON, ICON_ID), resources)
                self.assertEqual(sum(1 for kind, _ in resources if kind == RT_ICON), 3)
                self.assertEqual(sum(1 for kind, _ in resources if kind == RT_CURSOR), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
