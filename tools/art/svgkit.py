"""Small drawing kit that writes Duelhall's sticker-style SVG art.

Every shape gets the ink outline (#1d1b2a, 6 px at a 256 canvas) and one shade
tone placed on its bottom-right side (light from the top-left).  The shade is
made without clip paths: a shape is filled with its shade colour, a slightly
smaller copy scaled towards its top-left is filled with the base colour on
top, and the outline is stroked last.
"""
import math

INK = "#1d1b2a"

# base, shade (content/art/STYLE.md), plus a few fighters' own accents
PAL = {
    "skin": ("#f2c9a0", "#d69f76"),
    "skind": ("#a86b45", "#7d4a2e"),
    "red": ("#e8443a", "#a82a2a"),
    "orange": ("#f28c28", "#b85f14"),
    "gold": ("#ffd23f", "#d89a1c"),
    "green": ("#5cc85a", "#2f8a43"),
    "teal": ("#2ec4b6", "#1d8079"),
    "blue": ("#3a86e8", "#2353a8"),
    "purple": ("#8e5bd6", "#5b3597"),
    "pink": ("#f27bb3", "#b94a80"),
    "steel": ("#c9d3dd", "#8593a3"),
    "wood": ("#a5683a", "#6e4122"),
    "white": ("#fbf7ef", "#d7d0c4"),
    "dark": ("#2e2a45", "#231f36"),
    "dark2": ("#4a4470", "#3a3559"),
    # accents
    "ice": ("#a6e4f2", "#5fb0cf"),
    "stone": ("#a39a8f", "#6f675f"),
    "bronze": ("#cd7f45", "#8e4f24"),
    "fur": ("#8a8f99", "#5d626d"),
    "night": ("#2b3a78", "#1c2656"),
    "lime": ("#b6e85a", "#7aa83a"),
}


def n(x):
    v = round(x * 2) / 2
    return "%d" % v if v == int(v) else "%.1f" % v


def col(c, i=0):
    if isinstance(c, tuple):
        return c[i]
    if c in PAL:
        return PAL[c][i]
    return c


def pts_bbox(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def rpoly(pts, r=8):
    """Closed polygon with rounded corners; r may be a list per vertex."""
    m = len(pts)
    rs = r if isinstance(r, (list, tuple)) else [r] * m
    out = []
    for i in range(m):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % m]
        ri = rs[i]
        if ri <= 0:
            out.append(("L", p1))
            continue
        d0 = math.dist(p0, p1)
        d2 = math.dist(p1, p2)
        k0 = min(ri, d0 / 2) / d0 if d0 else 0
        k2 = min(ri, d2 / 2) / d2 if d2 else 0
        a = (p1[0] + (p0[0] - p1[0]) * k0, p1[1] + (p0[1] - p1[1]) * k0)
        b = (p1[0] + (p2[0] - p1[0]) * k2, p1[1] + (p2[1] - p1[1]) * k2)
        out.append(("Q", a, p1, b))
    d = []
    for i, seg in enumerate(out):
        if seg[0] == "L":
            d.append(("M" if i == 0 else "L") + n(seg[1][0]) + " " + n(seg[1][1]))
        else:
            _, a, c, b = seg
            d.append(("M" if i == 0 else "L") + n(a[0]) + " " + n(a[1]))
            d.append("Q" + n(c[0]) + " " + n(c[1]) + " " + n(b[0]) + " " + n(b[1]))
    return "".join(d) + "Z"


def smooth(pts, closed=True, t=1.0):
    """Catmull-Rom spline through points as cubic Beziers."""
    m = len(pts)
    d = "M" + n(pts[0][0]) + " " + n(pts[0][1])
    rng = range(m) if closed else range(m - 1)
    for i in rng:
        p0 = pts[i - 1] if (closed or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % m]
        p3 = pts[(i + 2) % m] if (closed or i + 2 < m) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * t / 6, p1[1] + (p2[1] - p0[1]) * t / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * t / 6, p2[1] - (p3[1] - p1[1]) * t / 6)
        d += "C%s %s %s %s %s %s" % (n(c1[0]), n(c1[1]), n(c2[0]), n(c2[1]), n(p2[0]), n(p2[1]))
    return d + ("Z" if closed else "")


def polyline(pts, closed=False):
    d = "M" + " L".join(n(x) + " " + n(y) for x, y in pts)
    return d + ("Z" if closed else "")


class Frame:
    """Local frame: u along the angle (degrees, 0 = right, -90 = up), v across."""

    def __init__(self, ox, oy, ang):
        self.o = (ox, oy)
        a = math.radians(ang)
        self.c, self.s = math.cos(a), math.sin(a)

    def p(self, u, v=0):
        return (self.o[0] + u * self.c - v * self.s, self.o[1] + u * self.s + v * self.c)

    def pts(self, lst):
        return [self.p(u, v) for u, v in lst]


class Pic:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.parts = []
        self.defs = []
        self.k = 1.0  # stroke scale inside a scaled group

    # -- low level -------------------------------------------------------
    def add(self, s):
        self.parts.append(s)

    def swv(self, w):
        v = w * self.k
        return ("%.2f" % v).rstrip("0").rstrip(".")

    def st(self, w=6):
        return 'stroke="%s" stroke-width="%s"' % (INK, self.swv(w))

    def path(self, d, fill="none", w=6, stroke=True, op=None, extra=""):
        a = '<path d="%s" fill="%s"' % (d, col(fill))
        if stroke and w:
            a += " " + self.st(w)
        if op is not None:
            a += ' opacity="%s"' % op
        if extra:
            a += " " + extra
        self.add(a + "/>")

    def line(self, pts, w=3, color=INK, op=None):
        a = '<path d="%s" fill="none" stroke="%s" stroke-width="%s"' % (polyline(pts), col(color), self.swv(w))
        if op is not None:
            a += ' opacity="%s"' % op
        self.add(a + "/>")

    def curve(self, pts, w=3, color=INK, t=1.0):
        self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (smooth(pts, False, t), col(color), self.swv(w)))

    def circle(self, cx, cy, r, fill, w=6, stroke=True, op=None):
        a = '<circle cx="%s" cy="%s" r="%s" fill="%s"' % (n(cx), n(cy), n(r), col(fill))
        if stroke and w:
            a += " " + self.st(w)
        if op is not None:
            a += ' opacity="%s"' % op
        self.add(a + "/>")

    def ellipse(self, cx, cy, rx, ry, fill, w=6, stroke=True, rot=0, op=None):
        a = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"' % (n(cx), n(cy), n(rx), n(ry), col(fill))
        if rot:
            a += ' transform="rotate(%s %s %s)"' % (n(rot), n(cx), n(cy))
        if stroke and w:
            a += " " + self.st(w)
        if op is not None:
            a += ' opacity="%s"' % op
        self.add(a + "/>")

    # -- shaded shapes -----------------------------------------------------
    def shaded(self, d, pts, c, pivot=None, s=0.8, w=6, shade=True):
        """d: path data, pts: points used for the bounding box, c: colour key."""
        base, dark = col(c, 0), col(c, 1)
        if not shade:
            self.path(d, base, w)
            return
        x0, y0, x1, y1 = pts_bbox(pts)
        if pivot is None:
            pivot = (x0 + 0.22 * (x1 - x0), y0 + 0.22 * (y1 - y0))
        px, py = pivot
        self.add('<path d="%s" fill="%s"/>' % (d, dark))
        self.add('<path d="%s" fill="%s" transform="matrix(%s 0 0 %s %s %s)"/>' % (
            d, base, s, s, n(px * (1 - s)), n(py * (1 - s))))
        self.path(d, "none", w)

    def poly(self, pts, c, r=8, **kw):
        self.shaded(rpoly(pts, r), pts, c, **kw)

    def flat(self, pts, c, r=8, w=6, i=0):
        self.path(rpoly(pts, r), col(c, i), w)

    def blob(self, pts, c, t=1.0, **kw):
        self.shaded(smooth(pts, True, t), pts, c, **kw)

    def flatblob(self, pts, c, t=1.0, w=6, i=0, op=None):
        self.path(smooth(pts, True, t), col(c, i), w, op=op)

    def ball(self, cx, cy, rx, ry=None, c="skin", w=6, shade=True, hl=False):
        ry = ry if ry is not None else rx
        if shade:
            self.ellipse(cx, cy, rx, ry, col(c, 1), w)
            self.ellipse(cx - rx * 0.14, cy - ry * 0.14, rx * 0.8, ry * 0.8, col(c, 0), stroke=False)
        else:
            self.ellipse(cx, cy, rx, ry, col(c, 0), w)
        if hl:
            self.ellipse(cx - rx * 0.4, cy - ry * 0.42, max(2.5, rx * 0.16), max(2, ry * 0.12), "#fbf7ef",
                         stroke=False, rot=-35)

    def limb(self, pts, wd, c, shade=True, t=None):
        d = polyline(pts) if t is None else smooth(pts, False, t)
        self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (d, INK, self.swv(wd + 12)))
        if shade:
            self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (d, col(c, 1), self.swv(wd)))
            o = min(2.5, wd * 0.12)
            self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" transform="translate(-%s -%s)"/>' % (
                d, col(c, 0), self.swv(max(2, wd - 10)), n(o), n(o)))
        else:
            self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (d, col(c, 0), self.swv(wd)))

    def shadow(self, cx, cy, rx, ry):
        self.ellipse(cx, cy, rx, ry, INK, stroke=False, op="0.25")

    # -- groups ------------------------------------------------------------
    def group_open(self, transform=None, clip=None, op=None):
        a = "<g"
        if transform:
            a += ' transform="%s"' % transform
        if clip:
            a += ' clip-path="url(#%s)"' % clip
        if op is not None:
            a += ' opacity="%s"' % op
        self.add(a + ">")

    def group_close(self):
        self.add("</g>")

    def svg(self):
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (
            self.w, self.h, self.w, self.h)]
        if self.defs:
            out.append("<defs>" + "".join(self.defs) + "</defs>")
        out.append('<g stroke-linejoin="round" stroke-linecap="round">')
        out.extend(self.parts)
        out.append("</g>")
        out.append("</svg>")
        return "\n".join(out) + "\n"

    def save(self, path):
        with open(path, "w") as fh:
            fh.write(self.svg())


# -- common face bits ---------------------------------------------------------

def eyes(c, x, y, gap=24, ry=8.5, rx=6, color=INK, brow=None, hl=True):
    """Two eyes of a face turned to the right; brow: None, 'angry', 'calm', 'up'."""
    for i, ex in enumerate((x, x + gap)):
        sx = 1.0 if i == 0 else 0.85
        c.ellipse(ex, y, rx * sx, ry, color, stroke=False)
        if hl:
            c.circle(ex - 1.5, y - 3, 2.2, "#fbf7ef", stroke=False)
    if brow == "angry":
        c.line([(x - 9, y - 16), (x + 6, y - 11)], w=4.5)
        c.line([(x + gap - 5, y - 11), (x + gap + 8, y - 16)], w=4.5)
    elif brow == "calm":
        c.line([(x - 8, y - 15), (x + 6, y - 16)], w=4)
        c.line([(x + gap - 5, y - 16), (x + gap + 7, y - 15)], w=4)
    elif brow == "up":
        c.line([(x - 8, y - 14), (x + 6, y - 18)], w=4)
        c.line([(x + gap - 5, y - 18), (x + gap + 7, y - 15)], w=4)


def mouth(c, x, y, kind="grin", wd=14):
    if kind == "grin":
        c.path("M%s %sQ%s %s %s %s" % (n(x - wd / 2), n(y), n(x), n(y + wd * 0.55), n(x + wd / 2), n(y - 2)), w=3.5)
    elif kind == "flat":
        c.line([(x - wd / 2, y), (x + wd / 2, y - 1)], w=3.5)
    elif kind == "open":
        c.path("M%s %sQ%s %s %s %sZ" % (n(x - wd / 2), n(y), n(x), n(y + wd * 0.8), n(x + wd / 2), n(y - 2)),
               "#a82a2a", w=3.5)
    elif kind == "frown":
        c.path("M%s %sQ%s %s %s %s" % (n(x - wd / 2), n(y + 3), n(x), n(y - 4), n(x + wd / 2), n(y + 2)), w=3.5)
