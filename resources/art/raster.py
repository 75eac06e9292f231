"""A small anti-aliasing rasteriser: shapes are signed distance functions.

Coordinates are continuous; pixel (x, y) covers [x, x+1) x [y, y+1) and is sampled at its
centre. Coverage of a shape is clamp(0.5 - distance), which gives one-pixel soft edges that
land exactly on the pixel grid when a shape's border does.
"""
import math

KEY = (255, 0, 0)


def mix(a, b, t):
    """Colour a moved toward b by t (0..1)."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


class Shape:
    def __init__(self, sdf, box):
        self.sdf = sdf      # (px, py) -> signed distance, negative inside
        self.box = box      # (x0, y0, x1, y1) continuous bounds enclosing the shape

    def coverage(self, x, y):
        return clamp01(0.5 - self.sdf(x + 0.5, y + 0.5))

    def grow(self, d):
        """The shape's outline moved outward by d (inward when negative): rounds corners."""
        x0, y0, x1, y1 = self.box
        return Shape(lambda px, py: self.sdf(px, py) - d, (x0 - d, y0 - d, x1 + d, y1 + d))

    def band(self, width):
        """The strip of the given width just inside the outline."""
        return Shape(lambda px, py: max(self.sdf(px, py), -self.sdf(px, py) - width), self.box)

    def meet(self, other):
        """The part this shape shares with other."""
        return Shape(lambda px, py: max(self.sdf(px, py), other.sdf(px, py)), self.box)


def round_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sdf(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return Shape(sdf, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda px, py: math.hypot(px - cx, py - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def capsule(ax, ay, bx, by, r):
    """A stroke of radius r from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def sdf(px, py):
        t = clamp01(((px - ax) * dx + (py - ay) * dy) / length2)
        return math.hypot(px - ax - t * dx, py - ay - t * dy) - r
    return Shape(sdf, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polygon(points):
    n = len(points)

    def sdf(px, py):
        best = float('inf')
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = clamp01(((px - ax) * dx + (py - ay) * dy) / ((dx * dx + dy * dy) or 1e-9))
            best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
            if (ay > py) != (by > py) and px < ax + (py - ay) * dx / (by - ay):
                inside = not inside
        return -best if inside else best
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(sdf, (min(xs), min(ys), max(xs), max(ys)))


def arc(cx, cy, r, width, start_deg, end_deg):
    """A stroke along a circle from start to end angle (degrees, clockwise from east, y down)."""
    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]

    def sdf(px, py):
        ang = math.atan2(py - cy, px - cx)
        while ang < a0:
            ang += 2 * math.pi
        if ang <= a1:
            return abs(math.hypot(px - cx, py - cy) - r) - width / 2.0
        return min(math.hypot(px - ex, py - ey) for ex, ey in ends) - width / 2.0
    ext = r + width
    return Shape(sdf, (cx - ext, cy - ext, cx + ext, cy + ext))


class Canvas:
    """Float RGB pixels plus a mask of pixels that get the colour key."""

    def __init__(self, width, height, colour=(255, 255, 255)):
        self.width, self.height = width, height
        self.px = [[tuple(map(float, colour)) for _ in range(width)] for _ in range(height)]
        self.keyed = [[False] * width for _ in range(height)]

    def _paint_at(self, x, y, colour, a):
        if a <= 0.0:
            return
        c = colour(x, y) if callable(colour) else colour
        self.px[y][x] = c if a >= 1.0 else mix(self.px[y][x], c, a)

    def fill(self, x0, y0, x1, y1, colour, alpha=1.0):
        """Pixel-aligned rectangle, right and bottom exclusive; colour may be a function of (x, y)."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self._paint_at(x, y, colour, alpha)

    def dot(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.width and 0 <= y < self.height:
            self._paint_at(x, y, colour, alpha)

    def paint(self, shape, colour, alpha=1.0):
        x0, y0, x1, y1 = shape.box
        for y in range(max(0, int(math.floor(y0)) - 1), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(math.floor(x0)) - 1), min(self.width, int(math.ceil(x1)) + 1)):
                self._paint_at(x, y, colour, alpha * shape.coverage(x, y))

    def key_outside(self, shape):
        """Every pixel whose centre lies outside the shape gets the colour key."""
        for y in range(self.height):
            for x in range(self.width):
                if shape.sdf(x + 0.5, y + 0.5) > 0.0:
                    self.keyed[y][x] = True

    def rows(self):
        """Integer RGB rows; keyed pixels are the key, no other pixel may be."""
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                if self.keyed[y][x]:
                    row.append(KEY)
                    continue
                c = tuple(min(255, max(0, int(round(v)))) for v in self.px[y][x])
                if c == KEY:
                    raise ValueError('pixel %d,%d is the colour key inside the outline' % (x, y))
                row.append(c)
            out.append(row)
        return out
