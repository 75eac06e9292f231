"""The product's mark: a kestrel in flight on a blue tile."""
from raster import polygon, round_rect, mix
import palette

# The bird in a unit square: swept wings, small head, fanned tail.
_BIRD = [(0.06, 0.30), (0.41, 0.47), (0.50, 0.36), (0.59, 0.47), (0.94, 0.30),
         (0.63, 0.60), (0.57, 0.86), (0.50, 0.80), (0.43, 0.86), (0.37, 0.60)]


def bird(x, y, size):
    return polygon([(x + px * size, y + py * size) for px, py in _BIRD])


def draw_tile(canvas, x, y, size, shadow=True):
    """The rounded blue tile with the white bird, top-left at (x, y)."""
    radius = size * 0.22
    if shadow:
        canvas.paint(round_rect(x + 1, y + 2, x + size + 1, y + size + 2, radius), (40, 70, 110), 0.18)
    tile = round_rect(x, y, x + size, y + size, radius)
    canvas.paint(tile, palette.ACCENT_DARK)
    top, bottom = mix(palette.ACCENT, (255, 255, 255), 0.18), palette.ACCENT
    canvas.paint(tile.grow(-max(1.0, size / 48.0)), palette.vertical(top, bottom, int(y), int(y + size)))
    inset = size * 0.08
    canvas.paint(bird(x + inset, y + inset, size - 2 * inset), palette.GLYPH)
    return tile
