"""Bitmaps of the setup wizard window: background, title-band buttons, rules, progress, faces."""
import math
from raster import Canvas, Shape, round_rect, capsule, mix
import emblem
import palette

WIDTH, HEIGHT = 550, 385
CORNER = 6


def _wave(y_of_x, bottom):
    """Region below a curve, down to the given row."""
    return Shape(lambda px, py: max(y_of_x(px) - py, py - bottom), (0, 190, WIDTH, bottom))


def background():
    """221: whole window, title band, step ribbon, artwork, text panel, button band."""
    c = Canvas(WIDTH, HEIGHT)
    c.fill(0, 0, WIDTH, 35, lambda x, y: palette.title_band(y))
    c.fill(0, 35, WIDTH, 36, palette.TITLE_SHADOW)
    c.fill(0, 36, WIDTH, 240, palette.vertical(palette.BODY_TOP, palette.BODY_BOTTOM, 36, 240))
    # A faint drafting grid behind the artwork, fading toward the left.
    for y in range(36, 240):
        for x in range(WIDTH):
            if x % 20 == 0 or (y - 36) % 20 == 0:
                c.dot(x, y, palette.ACCENT, 0.07 * min(1.0, x / 400.0))
    # Two gentle hills of light blue close the artwork above the text panel.
    c.paint(_wave(lambda x: 206 + 9 * math.sin(x / 95.0 + 0.6), 240), (160, 202, 238), 0.45)
    c.paint(_wave(lambda x: 220 + 7 * math.sin(x / 70.0 + 2.4), 240), (128, 182, 232), 0.40)
    # The mark, with a soft halo.
    for r in range(64, 0, -4):
        c.paint(round_rect(440 - r - 30, 148 - r - 30, 440 + r + 30, 148 + r + 30, r + 30),
                (255, 255, 255), 0.035)
    emblem.draw_tile(c, 400, 108, 80)
    c.fill(0, 240, WIDTH, 241, palette.PANEL_LINE)
    c.fill(0, 241, WIDTH, 349, palette.PANEL)
    c.fill(0, 349, WIDTH, 350, palette.BUTTON_BAND_LINE)
    c.fill(0, 350, WIDTH, HEIGHT, lambda x, y: palette.button_band(y))
    # Step ribbon behind the three step names and their chevrons.
    c.paint(round_rect(13, 44, 169, 78, 7), (30, 70, 120), 0.12)
    ribbon = round_rect(12, 42, 168, 76, 7)
    c.paint(ribbon, palette.STEP_RIBBON)
    c.paint(ribbon.band(1.0), mix(palette.STEP_RIBBON, palette.ACCENT_DARK, 0.5))
    c.fill(19, 43, 161, 44, mix(palette.STEP_RIBBON, (255, 255, 255), 0.22))
    outline = round_rect(0, 0, WIDTH, HEIGHT, CORNER)
    c.paint(outline.band(1.0), palette.NAVY_EDGE)
    c.key_outside(outline)
    return c


def separator():
    """217: 2x28 etched line in the title band (drawn at rows 2..29)."""
    c = Canvas(2, 28)
    for y in range(28):
        band = palette.title_band(y + 2)
        fade = min(1.0, (y + 1) / 6.0, (28 - y) / 6.0)
        c.dot(0, y, mix(band, palette.TITLE_SHADOW, fade))
        c.dot(1, y, mix(band, palette.TITLE_HIGHLIGHT, fade))
    return c


def _title_button(glyph, hover):
    """22x22 title-band button placed at row 2: band colour, or a darker blue chip on hover."""
    c = Canvas(22, 22)
    c.fill(0, 0, 22, 22, lambda x, y: palette.title_band(y + 2))
    if hover:
        chip = round_rect(1, 1, 21, 21, 3.5)
        c.paint(chip, palette.vertical(palette.ACCENT, palette.ACCENT_DARK, 0, 22))
    glyph(c)
    return c


def _dash(c):
    c.fill(6, 14, 16, 16, palette.GLYPH)


def _cross(c):
    # Strokes through pixel centres: a solid diagonal with light shoulders, no blur.
    c.paint(capsule(6.5, 6.5, 15.5, 15.5, 0.62), palette.GLYPH)
    c.paint(capsule(15.5, 6.5, 6.5, 15.5, 0.62), palette.GLYPH)


def minimise_normal():
    return _title_button(_dash, False)


def minimise_hover():
    return _title_button(_dash, True)


def close_normal():
    return _title_button(_cross, False)


def close_hover():
    return _title_button(_cross, True)


def step_underline():
    """215: 38x2 underline of the current step, on the step ribbon."""
    c = Canvas(38, 2, palette.STEP_RIBBON)
    for x in range(38):
        fade = min(1.0, (x + 1) / 3.0, (38 - x) / 3.0)
        c.dot(x, 0, palette.GLYPH, fade)
        c.dot(x, 1, mix(palette.GLYPH, (170, 214, 246), 0.6), fade)
    return c


def heading_rule():
    """216: 396x2 light grey rule; its right end fades into the panel."""
    c = Canvas(396, 2, palette.PANEL)
    for x in range(396):
        c.fill(x, 0, x + 1, 2, palette.RULE_GREY, min(1.0, (396 - x) / 80.0))
    return c


def progress_fill():
    """141: 483x8 bar fill, blue to green, lit from above."""
    c = Canvas(483, 8)
    shade = [0.42, 0.26, 0.12, 0.0, 0.0, -0.06, -0.12, -0.2]
    for x in range(483):
        base = mix(palette.PROGRESS_START, palette.PROGRESS_END, x / 482.0)
        for y, s in enumerate(shade):
            c.dot(x, y, mix(base, (255, 255, 255), s) if s >= 0 else mix(base, (0, 0, 0), -s))
    return c


def _face(top, bottom, border):
    """60x21 push-button face on the button band (its buttons sit at rows 356..376)."""
    c = Canvas(60, 21)
    c.fill(0, 0, 60, 21, lambda x, y: palette.button_band(y + 356))
    shape = round_rect(0, 0, 60, 21, 3.5)
    c.paint(shape, border)
    c.paint(shape.grow(-1.0), palette.vertical(top, bottom, 1, 20))
    c.fill(3, 1, 57, 2, (255, 255, 255), 0.7)
    return c


def button_normal():
    return _face(palette.FACE_TOP, palette.FACE_BOTTOM, palette.FACE_BORDER)


def button_hover():
    return _face(palette.LAVENDER_TOP, palette.LAVENDER_BOTTOM, palette.LAVENDER_BORDER)
