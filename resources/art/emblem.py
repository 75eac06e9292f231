"""The product's mark: a kestrel in flight on a blue tile."""
from raster import polygon, round_rect, mix
import palette

# The bird in a unit square, seen from above: head up, swept wings, fanned tail.
_BIRD = [(0.50, 0.20), (0.55, 0.29), (0.57, 0.36), (0.76, 0.33), (0.97, 0.45), (0.78, 0.48),
         (0.58, 0.54), (0.56, 0.66), (0.63, 0.81), (0.50, 0.77), (0.37, 0.81), (0.44, 0.66),
         (0.42, 0.54), (0.22, 0.48), (0.03, 0.45), (0.24, 0.33), (0.43, 0.36), (0.45, 0.29)]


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
