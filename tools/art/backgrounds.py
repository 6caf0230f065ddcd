"""Duelhall battle backgrounds, 1280x720.  Fighters stand on the line y = 540 (75 % of the height);
the floor plane starts a little higher so that feet sit on it, and the middle stays calm."""
import math
import os
import random

from svgkit import PAL, INK, Pic, rpoly, smooth, polyline, n

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "art", "backgrounds")


def sky(c, stops):
    c.defs.append('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">' + "".join(
        '<stop offset="%s" stop-color="%s"/>' % (o, col) for o, col in stops) + "</linearGradient>")
    c.add('<rect width="1280" height="720" fill="url(#sky)"/>')


def fill(c, d, color, w=0, op=None):
    c.path(d, color, w=w, stroke=bool(w), op=op)


def flame(c, x, y, s=1.0, w=8):
    outer = [(x - 22 * s, y), (x - 26 * s, y - 30 * s), (x - 8 * s, y - 58 * s), (x - 2 * s, y - 36 * s),
             (x + 10 * s, y - 74 * s), (x + 26 * s, y - 34 * s), (x + 22 * s, y)]
    c.path(smooth(outer, True, 0.8), PAL["orange"][0], w=w)
    inner = [(x - 11 * s, y - 4 * s), (x - 12 * s, y - 24 * s), (x + 2 * s, y - 44 * s), (x + 13 * s, y - 22 * s),
             (x + 11 * s, y - 4 * s)]
    c.path(smooth(inner, True, 0.8), PAL["gold"][0], w=0, stroke=False)


# ------------------------------------------------------------------ stone arena at dusk


def arena_dusk():
    c = Pic(1280, 720)
    sky(c, [(0, "#3a3559"), (0.2, "#5e4a86"), (0.36, "#b9708a"), (0.46, "#f2ad72"), (1, "#f2ad72")])
    c.circle(930, 330, 96, "#ffd23f", stroke=False, op="0.55")
    c.circle(930, 330, 70, "#ffe58a", stroke=False, op="0.6")
    for x, y, wd in ((180, 120, 220), (560, 80, 160), (1080, 150, 200)):
        fill(c, rpoly([(x, y), (x + wd, y - 6), (x + wd + 30, y + 16), (x - 20, y + 20)], 12), "#f6c3a8", op="0.35")
    # far hills
    fill(c, "M0 330L90 280L190 316L300 262L420 318L560 270L700 314L820 258L960 306L1080 266L1200 300L1280 276"
            "V420H0Z", "#5a4274")
    wall_top, wall_base = 318, 500
    base, shade, hole = "#9c8c98", "#7a6b7c", "#3f3350"
    # upper tier with small arches
    c.path("M0 %dH1280V%dH0Z" % (wall_top, 410), base, w=8)
    for i in range(17):
        x = 20 + i * 78
        c.path("M%d 402V366Q%d 338 %d 366V402Z" % (x, x + 20, x + 40), hole, w=6)
    for i in range(33):
        x = i * 40
        c.path(rpoly([(x + 4, wall_top - 22), (x + 28, wall_top - 22), (x + 28, wall_top + 2), (x + 4, wall_top + 2)],
                     3), base, w=6)
    c.path("M0 %dH1280" % (wall_top + 30), "none", 4)
    # lower tier: pillars and big arches
    c.path("M0 410H1280V%dH0Z" % wall_base, shade, w=8)
    for i in range(9):
        x = -40 + i * 160
        c.path("M%d %dV462Q%d 408 %d 462V%dZ" % (x + 40, wall_base, x + 80, x + 120, wall_base), hole, w=6)
        c.path(rpoly([(x - 8, 414), (x + 24, 414), (x + 24, wall_base), (x - 8, wall_base)], 3), base, w=6)
    # banners
    for i, cc in enumerate(("red", "blue", "red", "blue", "red", "blue", "red")):
        x = 110 + i * 180
        if 520 < x < 760:
            continue
        c.path(polyline([(x, 322), (x + 44, 322), (x + 44, 410), (x + 22, 394), (x, 410)], True), PAL[cc][1], w=6)
        c.path(polyline([(x + 6, 330), (x + 38, 330), (x + 38, 396), (x + 22, 384), (x + 6, 396)], True), PAL[cc][0],
               w=0, stroke=False)
        c.circle(x + 22, 352, 8, PAL["gold"][0], w=4)
    # torches on the pillars
    for i in (1, 3, 5, 7):
        x = -40 + i * 160 + 8
        c.path(rpoly([(x - 12, 444), (x + 12, 444), (x + 6, 466), (x - 6, 466)], 3), "#4a4470", w=5)
        flame(c, x, 446, 0.45, w=5)
    # floor: arena sand with a darker ring where the fighters stand
    c.path("M0 %dH1280V720H0Z" % wall_base, "#cf9f72", w=0, stroke=False)
    c.path("M0 %dH1280V%dH0Z" % (wall_base, wall_base + 18), "#8d6a5a", w=0, stroke=False)
    c.line([(0, wall_base), (1280, wall_base)], w=8)
    c.path("M0 560Q640 520 1280 560V720H0Z", "#c08f66", w=0, stroke=False)
    c.path("M0 600Q640 566 1280 600V720H0Z", "#b58460", w=0, stroke=False)
    for x, y, rx in ((240, 640, 60), (980, 660, 80), (620, 690, 50), (420, 600, 30), (860, 590, 36)):
        c.ellipse(x, y, rx, rx * 0.12, "#a77657", stroke=False)
    # framing braziers at both edges
    for x in (70, 1210):
        c.path(rpoly([(x - 42, 720), (x - 30, 520), (x + 30, 520), (x + 42, 720)], 6), "#7a6b7c", w=12)
        c.path(rpoly([(x - 20, 700), (x - 14, 540), (x + 8, 540), (x + 4, 700)], 4), "#9c8c98", w=0, stroke=False)
        c.path(rpoly([(x - 70, 470), (x + 70, 470), (x + 44, 526), (x - 44, 526)], 10), "#4a4470", w=12)
        flame(c, x, 472, 1.5, w=10)
        c.line([(x - 66, 482), (x + 66, 482)], w=8)
    c.save(os.path.join(ART, "bg_arena_01.svg"))


# ------------------------------------------------------------------ forest clearing


def tree(c, x, base, h, r, trunk="#8a5a36", leaf=("#3f9e5a", "#2f7a48"), w=10):
    c.path(rpoly([(x - r * 0.16, base), (x - r * 0.1, base - h), (x + r * 0.1, base - h), (x + r * 0.2, base)], 8),
           trunk, w=w)
    blobs = [(x - r * 0.55, base - h - r * 0.1, r * 0.62), (x + r * 0.5, base - h, r * 0.58),
             (x, base - h - r * 0.55, r * 0.72)]
    for bx, by, br in blobs:
        c.circle(bx, by, br, leaf[1], w=w)
    for bx, by, br in blobs:
        c.circle(bx - br * 0.12, by - br * 0.12, br * 0.8, leaf[0], stroke=False)


def forest():
    c = Pic(1280, 720)
    sky(c, [(0, "#86c9e6"), (0.7, "#cdeee6"), (1, "#eaf6dc")])
    for x, y, wd in ((160, 90, 200), (700, 60, 240), (1040, 130, 160)):
        fill(c, rpoly([(x, y), (x + wd, y - 4), (x + wd + 30, y + 22), (x - 24, y + 26)], 14), "#fbf7ef", op="0.7")
    fill(c, "M0 360Q160 300 330 340Q520 280 700 336Q880 290 1040 330Q1180 300 1280 326V480H0Z", "#8cc4a4")
    # far tree line
    rnd = random.Random(7)
    d = "M0 480V400"
    x = 0
    while x < 1280:
        wd = rnd.randint(50, 90)
        d += "Q%d %d %d %d" % (x + wd / 2, 400 - rnd.randint(40, 90), x + wd, 400 - rnd.randint(0, 20))
        x += wd
    fill(c, d + "V480Z", "#5da77e")
    d = "M0 480V440"
    x = -20
    while x < 1300:
        wd = rnd.randint(60, 110)
        d += "Q%d %d %d %d" % (x + wd / 2, 440 - rnd.randint(40, 80), x + wd, 440 - rnd.randint(0, 16))
        x += wd
    fill(c, d + "V500H0Z", "#3f8f62")
    # sun rays
    for x0, x1 in ((840, 980), (1020, 1120)):
        fill(c, "M%d 0H%dL%d 520H%dZ" % (x0, x1, x1 - 260, x0 - 320), "#fbf7ef", op="0.16")
    # meadow
    c.path("M0 480H1280V720H0Z", "#6cbf5a", w=0, stroke=False)
    c.line([(0, 480), (1280, 480)], w=8)
    c.path("M0 520Q640 490 1280 520V720H0Z", "#62b152", w=0, stroke=False)
    c.ellipse(640, 556, 500, 56, "#a8d66a", stroke=False)
    c.ellipse(640, 560, 400, 36, "#b6dd78", stroke=False)
    c.path("M0 640Q640 600 1280 640V720H0Z", "#55a34a", w=0, stroke=False)
    for x, y in ((330, 600), (900, 610), (520, 670), (760, 690), (200, 690), (1080, 676)):
        c.path("M%d %dL%d %dM%d %dL%d %dM%d %dL%d %d" % (x - 10, y, x - 14, y - 16, x, y, x, y - 20, x + 10, y,
                                                         x + 14, y - 16), "none", 0,
               extra='stroke="#3f8f44" stroke-width="5"')
    for x, y, col in ((380, 520, "#fbf7ef"), (420, 530, "#ffd23f"), (880, 524, "#fbf7ef"), (930, 532, "#f27bb3"),
                      (600, 700, "#ffd23f"), (250, 640, "#fbf7ef"), (1040, 620, "#ffd23f")):
        c.circle(x, y, 6, col, w=4)
    # side trees, bushes, rocks and mushrooms framing the clearing
    tree(c, 110, 520, 250, 190)
    tree(c, 1180, 530, 270, 200)
    tree(c, 300, 488, 140, 90, leaf=("#4fae68", "#348552"), w=8)
    tree(c, 1000, 488, 150, 96, leaf=("#4fae68", "#348552"), w=8)
    for x, y, r in ((250, 560, 48), (1030, 566, 52)):
        c.circle(x, y - r * 0.4, r, "#2f8a43", w=10)
        c.circle(x - r * 0.9, y - r * 0.1, r * 0.7, "#2f8a43", w=10)
        c.circle(x - r * 0.1, y - r * 0.5, r * 0.7, "#5cc85a", stroke=False)
    c.path(rpoly([(150, 700), (176, 640), (246, 628), (290, 668), (286, 712), (160, 716)], 16), "#a39a8f", w=12)
    c.path(rpoly([(180, 690), (196, 652), (240, 644), (262, 668)], 10), "#c2bab0", w=0, stroke=False)
    for x, y, s in ((1110, 690, 1.0), (1160, 700, 0.7)):
        c.path(rpoly([(x - 8 * s, y), (x - 6 * s, y - 36 * s), (x + 6 * s, y - 36 * s), (x + 8 * s, y)], 4),
               "#fbf7ef", w=8)
        c.path("M%s %sQ%s %s %s %sZ" % (n(x - 34 * s), n(y - 30 * s), n(x), n(y - 84 * s), n(x + 34 * s),
                                        n(y - 30 * s)), PAL["red"][0], w=8)
        c.circle(x - 10 * s, y - 50 * s, 6 * s, "#fbf7ef", stroke=False)
    c.save(os.path.join(ART, "bg_arena_02.svg"))


def main():
    os.makedirs(ART, exist_ok=True)
    arena_dusk()
    forest()
