"""Bitmaps of the skinned message dialog: background, close and answer buttons, kind icons."""
from raster import Canvas, round_rect, circle, capsule, polygon, arc
import palette

WIDTH, HEIGHT = 207, 132   # stretched to 286x148 by the dialog
CORNER = 4
BAND_ROWS = 18             # about 20 px once stretched
FOOTER_TOP = 100


def background():
    """200: dark grey title band, white body, light grey footer, rounded corners."""
    c = Canvas(WIDTH, HEIGHT, palette.DLG_BODY)
    c.fill(0, 0, WIDTH, BAND_ROWS, palette.DLG_BAND)
    c.fill(0, BAND_ROWS, WIDTH, BAND_ROWS + 1, palette.DLG_ACCENT)
    c.fill(0, FOOTER_TOP, WIDTH, FOOTER_TOP + 1, palette.DLG_FOOTER_LINE)
    c.fill(0, FOOTER_TOP + 1, WIDTH, HEIGHT, palette.DLG_FOOTER)
    outline = round_rect(0, 0, WIDTH, HEIGHT, CORNER)
    c.paint(outline.band(1.0), palette.DLG_BORDER)
    c.key_outside(outline)
    return c


def _close(fill):
    c = Canvas(37, 18)
    c.fill(0, 0, 37, 18, fill)
    c.paint(capsule(14.5, 5.5, 22.5, 13.5, 0.62), palette.GLYPH)
    c.paint(capsule(22.5, 5.5, 14.5, 13.5, 0.62), palette.GLYPH)
    return c


def close_normal():
    """202: white cross on the dark grey band."""
    return _close(palette.DLG_BAND)


def close_hover():
    """201: white cross on dark red running into blue."""
    return _close(palette.horizontal(palette.DLG_CLOSE_HOT_LEFT, palette.DLG_CLOSE_HOT_RIGHT, 0, 37))


def _answer(top, bottom, border):
    """48x19 answer button on the footer."""
    c = Canvas(48, 19, palette.DLG_FOOTER)
    shape = round_rect(0, 0, 48, 19, 3.0)
    c.paint(shape, border)
    c.paint(shape.grow(-1.0), palette.vertical(top, bottom, 1, 18))
    return c


def answer_normal():
    """204: light face, thin grey-blue border."""
    return _answer(palette.DLG_FACE_TOP, palette.DLG_FACE_BOTTOM, palette.DLG_FACE_BORDER)


def answer_hover():
    """205: light blue face, blue border."""
    return _answer(palette.DLG_HOT_TOP, palette.DLG_HOT_BOTTOM, palette.DLG_HOT_BORDER)


def _disc(top, bottom, edge):
    c = Canvas(36, 36, palette.DLG_BODY)
    disc = circle(18.0, 18.0, 16.0)
    c.paint(disc, edge)
    c.paint(disc.grow(-1.2), palette.vertical(top, bottom, 3, 33))
    # A soft sheen over the upper half.
    c.paint(disc.grow(-2.5).meet(circle(18.0, 6.0, 13.0)), (255, 255, 255), 0.18)
    return c


def icon_notice():
    """203: yellow warning triangle with a dark exclamation mark."""
    c = Canvas(36, 36, palette.DLG_BODY)
    tri = polygon([(18.0, 5.0), (32.0, 30.5), (4.0, 30.5)]).grow(1.6)
    c.paint(tri, palette.WARN_EDGE)
    c.paint(tri.grow(-1.2), palette.vertical(palette.WARN_TOP, palette.WARN_BOTTOM, 4, 32))
    c.paint(capsule(18.0, 13.0, 18.0, 22.0, 1.35), palette.WARN_MARK)
    c.paint(circle(18.0, 26.5, 1.6), palette.WARN_MARK)
    return c


def icon_error():
    """207: orange disc with a white cross."""
    c = _disc(palette.ERROR_TOP, palette.ERROR_BOTTOM, palette.ERROR_EDGE)
    c.paint(capsule(12.5, 12.5, 23.5, 23.5, 1.55), palette.GLYPH)
    c.paint(capsule(23.5, 12.5, 12.5, 23.5, 1.55), palette.GLYPH)
    return c


def icon_question():
    """206: blue disc with a white question mark."""
    c = _disc(palette.QUESTION_TOP, palette.QUESTION_BOTTOM, palette.QUESTION_EDGE)
    c.paint(arc(18.0, 13.5, 4.6, 3.0, 190.0, 410.0), palette.GLYPH)
    c.paint(capsule(20.4, 17.6, 18.0, 19.8, 1.5), palette.GLYPH)
    c.paint(capsule(18.0, 19.8, 18.0, 21.5, 1.5), palette.GLYPH)
    c.paint(circle(18.0, 26.0, 1.8), palette.GLYPH)
    return c
