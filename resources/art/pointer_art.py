"""The hand cursor and the application icon."""
from raster import Canvas
import emblem

HOT_SPOT = (6, 0)

# Pointing hand, fingertip at the hot spot. B black outline, W white, anything else clear.
_HAND = [
    "......BB..........",
    ".....BWWB.........",
    ".....BWWB.........",
    ".....BWWB.........",
    ".....BWWB.........",
    ".....BWWBBB.......",
    ".....BWWBWWBBB....",
    ".....BWWBWWBWWB...",
    ".....BWWBWWBWWBBB.",
    ".....BWWBWWBWWBWWB",
    ".BB..BWWBWWBWWBWWB",
    "BWWB.BWWWWWWWWWWWB",
    "BWWWBBWWWWWWWWWWWB",
    ".BWWWBWWWWWWWWWWWB",
    ".BWWWWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWWWB",
    "...BWWWWWWWWWWWWWB",
    "...BWWWWWWWWWWWWB.",
    "....BWWWWWWWWWWWB.",
    "....BWWWWWWWWWWB..",
    ".....BWWWWWWWWWB..",
    ".....BWWWWWWWWWB..",
    ".....BBBBBBBBBBB..",
]


def hand():
    """(white, opaque) 32x32 bit rows of the cursor."""
    white = [[0] * 32 for _ in range(32)]
    opaque = [[0] * 32 for _ in range(32)]
    for y, line in enumerate(_HAND):
        for x, ch in enumerate(line):
            if ch in 'BW':
                opaque[y][x] = 1
                white[y][x] = 1 if ch == 'W' else 0
    return white, opaque


def icon(size):
    """One square image of the application icon as RGBA rows."""
    c = Canvas(size, size, (255, 255, 255))
    tile = emblem.draw_tile(c, 0, 0, size, shadow=False)
    rows = c.rows()
    return [[rows[y][x] + (int(round(255 * tile.coverage(x, y))),) for x in range(size)]
            for y in range(size)]
