"""Duelhall level art: the world map, one picture per level and two battle backgrounds per level.

Backgrounds are 1280x720 with the fighters' feet on y = 560 and a calm middle; level pictures are
the level's first background drawn at a quarter size (320x180) with thicker lines.  Uses the
drawing kit of this folder (content/art/STYLE.md); run from anywhere:
    python3 tools/art/levels.py
It writes every SVG of content/art/levels; hand edits to them are lost when it runs again. The
road on the world map runs through the levels' places as content/levels.json gives them ("at",
the centre of each level's card), in the file's order, so a level moved there is moved here."""
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from svgkit import PAL, INK, Pic, rpoly, smooth, polyline, n  # noqa: E402

CONTENT = os.path.join(HERE, "..", "..", "content")
OUT = os.path.join(CONTENT, "art", "levels")


def level_places():
    """The levels' places on the map, in the order of content/levels.json."""
    with open(os.path.join(CONTENT, "levels.json"), encoding="utf-8") as f:
        return [tuple(level["at"]) for level in json.load(f)["levels"]]
GROUND = 500  # where the floor meets the back scenery
FEET = 560


def col(c, i=0):
    return PAL[c][i] if c in PAL else c


def sky(c, stops, gid="sky"):
    c.defs.append('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">' % gid + "".join(
        '<stop offset="%s" stop-color="%s"/>' % (o, cc) for o, cc in stops) + "</linearGradient>")
    c.add('<rect width="1280" height="720" fill="url(#%s)"/>' % gid)


def fill(c, d, color, w=0, op=None):
    c.path(d, color, w=w, stroke=bool(w), op=op)


def cloud(c, x, y, s=1.0, color="#fbf7ef", op="0.9", w=0):
    pts = [(x - 70 * s, y + 18 * s), (x - 60 * s, y - 8 * s), (x - 30 * s, y - 20 * s), (x - 5 * s, y - 34 * s),
           (x + 30 * s, y - 28 * s), (x + 55 * s, y - 10 * s), (x + 75 * s, y + 18 * s)]
    c.path(smooth(pts, True, 0.9), color, w=w, stroke=bool(w), op=op)


def hills(c, y, amp, color, seed, step=160, w=0, op=None):
    rnd = random.Random(seed)
    pts = [(-40, y)]
    x = -40
    while x < 1340:
        x += step * (0.7 + 0.6 * rnd.random())
        pts.append((x, y - amp * (0.4 + 0.6 * rnd.random())))
    d = smooth(pts, False, 0.8) + "L1340 760L-40 760Z"
    c.path(d, color, w=w, stroke=bool(w), op=op)


def peaks(c, y, height, color, seed, count=7, snow=None, w=10):
    rnd = random.Random(seed)
    xs = sorted(rnd.uniform(-80, 1360) for _ in range(count))
    for x in xs:
        h = height * (0.6 + 0.4 * rnd.random())
        half = h * (0.8 + 0.4 * rnd.random())
        pts = [(x - half, y), (x, y - h), (x + half, y)]
        c.path(rpoly(pts, [0, 18, 0]), col(color, 1), w=w)
        c.path(rpoly([(x - half * 0.78, y), (x - 2, y - h * 0.96), (x + half * 0.25, y)], [0, 14, 0]), col(color, 0),
               w=0, stroke=False)
        if snow:
            s = 0.32
            c.path(rpoly([(x - half * s, y - h * (1 - s)), (x, y - h), (x + half * s, y - h * (1 - s)),
                          (x + half * s * 0.3, y - h * (1 - s) + 14), (x - half * s * 0.2, y - h * (1 - s) + 6)],
                         [4, 14, 4, 4, 4]), snow, w=w * 0.7)


def floor(c, base, shade, line_y=GROUND, lip=None):
    c.path("M0 %dH1280V720H0Z" % line_y, base, w=0, stroke=False)
    c.path("M0 %dQ640 %d 1280 %dV720H0Z" % (FEET + 20, FEET - 16, FEET + 20), shade, w=0, stroke=False)
    if lip:
        c.path("M0 %dH1280V%dH0Z" % (line_y, line_y + 16), lip, w=0, stroke=False)
    c.line([(0, line_y), (1280, line_y)], w=8)


def tree(c, x, y, s=1.0, leaf="green", trunk="wood"):
    c.poly([(x - 14 * s, y), (x - 10 * s, y - 120 * s), (x + 10 * s, y - 120 * s), (x + 16 * s, y)], trunk, r=4, w=8)
    pts = [(x - 90 * s, y - 140 * s), (x - 80 * s, y - 210 * s), (x - 30 * s, y - 260 * s), (x + 40 * s, y - 250 * s),
           (x + 92 * s, y - 200 * s), (x + 86 * s, y - 130 * s), (x + 20 * s, y - 100 * s), (x - 40 * s, y - 104 * s)]
    c.blob(pts, leaf, t=0.9, w=8)


def pine(c, x, y, s=1.0, color="green", snow=None):
    c.poly([(x - 9 * s, y), (x - 9 * s, y - 40 * s), (x + 9 * s, y - 40 * s), (x + 9 * s, y)], "wood", r=2, w=7)
    for i, (wd, top) in enumerate(((70, 150), (56, 200), (40, 240))):
        base_y = y - 30 * s - i * 50 * s
        pts = [(x - wd * s, base_y), (x, y - top * s - 20 * s), (x + wd * s, base_y)]
        c.poly(pts, color, r=[6, 8, 6], w=7)
        if snow:
            c.path(rpoly([(x - wd * s * 0.45, base_y - (top * s + 20 * s - 30 * s - i * 50 * s) * 0.55),
                          (x, y - top * s - 20 * s), (x + wd * s * 0.45, base_y - (top * s + 20 * s - 30 * s
                                                                                     - i * 50 * s) * 0.55)],
                         [3, 6, 3]), snow, w=5)


def rock(c, x, y, s=1.0, color="stone"):
    pts = [(x - 60 * s, y), (x - 50 * s, y - 36 * s), (x - 14 * s, y - 58 * s), (x + 34 * s, y - 48 * s),
           (x + 62 * s, y - 14 * s), (x + 58 * s, y)]
    c.poly(pts, color, r=12, w=7)


def bush(c, x, y, s=1.0, color="green"):
    pts = [(x - 60 * s, y), (x - 58 * s, y - 30 * s), (x - 26 * s, y - 56 * s), (x + 20 * s, y - 58 * s),
           (x + 56 * s, y - 34 * s), (x + 62 * s, y)]
    c.blob(pts, color, t=0.9, w=7)


def flame(c, x, y, s=1.0, w=6, outer="orange", inner="gold"):
    o = [(x - 22 * s, y), (x - 26 * s, y - 30 * s), (x - 8 * s, y - 58 * s), (x - 2 * s, y - 36 * s),
         (x + 10 * s, y - 74 * s), (x + 26 * s, y - 34 * s), (x + 22 * s, y)]
    c.path(smooth(o, True, 0.8), col(outer), w=w)
    i = [(x - 11 * s, y - 4 * s), (x - 12 * s, y - 24 * s), (x + 2 * s, y - 44 * s), (x + 13 * s, y - 22 * s),
         (x + 11 * s, y - 4 * s)]
    c.path(smooth(i, True, 0.8), col(inner), w=0, stroke=False)


def torch(c, x, y, s=1.0):
    c.poly([(x - 8 * s, y), (x - 12 * s, y - 60 * s), (x + 12 * s, y - 60 * s), (x + 8 * s, y)], "wood", r=3, w=6)
    c.circle(x, y - 70 * s, 46 * s, "#ffd23f", stroke=False, op="0.25")
    flame(c, x, y - 60 * s, 0.7 * s, w=5)


def banner(c, x, y, color, h=110, wd=54, emblem="gold"):
    c.path(polyline([(x, y), (x + wd, y), (x + wd, y + h), (x + wd / 2, y + h - 18), (x, y + h)], True),
           col(color, 1), w=6)
    c.path(polyline([(x + 7, y + 7), (x + wd - 7, y + 7), (x + wd - 7, y + h - 14), (x + wd / 2, y + h - 30),
                     (x + 7, y + h - 14)], True), col(color, 0), w=0, stroke=False)
    c.circle(x + wd / 2, y + 34, 10, col(emblem), w=4)


def stars(c, seed, count=40, y1=300, color="#fbf7ef"):
    rnd = random.Random(seed)
    for _ in range(count):
        x, y = rnd.uniform(0, 1280), rnd.uniform(10, y1)
        r = rnd.choice((2, 2.5, 3, 4))
        c.circle(x, y, r, color, stroke=False, op="0.85")


def moon(c, x, y, r=60, color="#fbf7ef", glow="#d7d0c4"):
    c.circle(x, y, r * 1.6, glow, stroke=False, op="0.18")
    c.circle(x, y, r, color, w=8)
    c.circle(x + r * 0.3, y + r * 0.2, r * 0.2, "#d7d0c4", stroke=False)
    c.circle(x - r * 0.35, y - r * 0.25, r * 0.12, "#d7d0c4", stroke=False)


def sun(c, x, y, r=70, color="#ffd23f"):
    c.circle(x, y, r * 1.5, color, stroke=False, op="0.25")
    c.circle(x, y, r, color, w=8)


def grass_tufts(c, seed, color="#2f8a43", y0=GROUND + 40, y1=700, count=18):
    rnd = random.Random(seed)
    for _ in range(count):
        x = rnd.uniform(20, 1260)
        if 380 < x < 900 and rnd.random() < 0.6:
            continue
        y = rnd.uniform(y0, y1)
        c.line([(x - 8, y), (x - 12, y - 16)], w=4, color=color)
        c.line([(x, y), (x, y - 20)], w=4, color=color)
        c.line([(x + 8, y), (x + 12, y - 15)], w=4, color=color)


# ------------------------------------------------------------------ forest

def forest_a(c):
    sky(c, [(0, "#7fc8f0"), (0.55, "#c7ecf5"), (1, "#e8f7df")])
    sun(c, 1040, 120, 60, "#ffe58a")
    cloud(c, 250, 120, 1.2)
    cloud(c, 760, 80, 0.9)
    hills(c, 420, 120, "#8fd0a0", 3)
    hills(c, 470, 90, "#5cb96a", 4, step=120)
    # standing stones of the grove
    for x, h in ((520, 120), (610, 150), (690, 140), (770, 115)):
        c.poly([(x - 28, GROUND), (x - 24, GROUND - h), (x + 22, GROUND - h - 8), (x + 28, GROUND)], "stone", r=10,
               w=8)
        c.line([(x - 8, GROUND - h + 30), (x + 6, GROUND - h + 50)], w=3)
    floor(c, "#7ccf63", "#6abf55")
    tree(c, 90, GROUND + 10, 1.5)
    tree(c, 300, GROUND, 1.0, "lime")
    tree(c, 1180, GROUND + 10, 1.6)
    tree(c, 970, GROUND, 1.05, "lime")
    bush(c, 180, 640, 1.1)
    bush(c, 1120, 660, 1.2, "lime")
    rock(c, 1000, 690, 0.9)
    for x, y in ((260, 620), (1050, 600)):
        c.poly([(x - 5, y), (x - 5, y - 20), (x + 5, y - 20), (x + 5, y)], "white", r=2, w=4)
        c.path(rpoly([(x - 20, y - 18), (x, y - 40), (x + 20, y - 18)], [6, 10, 6]), PAL["red"][0], w=5)
    grass_tufts(c, 11)


def forest_b(c):
    sky(c, [(0, "#3a3559"), (0.35, "#8e5bd6"), (0.7, "#f27bb3"), (1, "#f2ad72")])
    stars(c, 5, 24, 180)
    moon(c, 900, 110, 44)
    hills(c, 430, 110, "#5b3f7c", 8)
    # the river runs across the back, under a wooden bridge
    c.path("M0 %dH1280V%dH0Z" % (GROUND - 40, GROUND), "#7fb6d9", w=0, stroke=False)
    c.line([(0, GROUND - 40), (1280, GROUND - 40)], w=6)
    for x in (120, 420, 880, 1130):
        c.line([(x, GROUND - 24), (x + 60, GROUND - 24)], w=3, color="#fbf7ef", op="0.7")
    deck = "M860 %dQ1000 %d 1140 %d" % (GROUND - 26, GROUND - 120, GROUND - 26)
    rail = "M860 %dQ1000 %d 1140 %d" % (GROUND - 66, GROUND - 160, GROUND - 66)
    for x in (880, 940, 1000, 1060, 1120):
        t = (x - 860) / 280.0
        yd = (1 - t) ** 2 * (GROUND - 26) + 2 * (1 - t) * t * (GROUND - 120) + t * t * (GROUND - 26)
        c.line([(x, yd), (x, yd - 40)], w=12)
        c.line([(x, yd), (x, yd - 40)], w=6, color=PAL["wood"][1])
    for d, wd in ((rail, 8), (deck, 14)):
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="%d"/>' % (d, INK, wd + 8))
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="%d"/>' % (d, PAL["wood"][0], wd))
    floor(c, "#4f8f5a", "#457f50")
    # a willow on the left, a dark oak on the right
    c.poly([(150, GROUND + 20), (160, GROUND - 160), (190, GROUND - 160), (200, GROUND + 20)], "wood", r=6, w=8)
    c.blob([(40, GROUND - 190), (90, GROUND - 300), (190, GROUND - 330), (300, GROUND - 280), (320, GROUND - 190),
            (180, GROUND - 200)], "lime", w=8)
    for i in range(10):
        x = 50 + i * 28
        top = GROUND - 230 + abs(i - 4.5) * 8
        d = smooth([(x, top), (x + 6, GROUND - 130), (x - 4, GROUND - 40 - (i % 3) * 22)], False, 1.0)
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="22"/>' % (d, INK))
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="12"/>' % (d, PAL["lime"][i % 2]))
    tree(c, 1150, GROUND + 10, 1.5, "green")
    bush(c, 1030, 650, 1.0)
    rock(c, 230, 680, 1.0)
    rnd = random.Random(9)
    for _ in range(22):
        x, y = rnd.uniform(40, 1240), rnd.uniform(260, 660)
        c.circle(x, y, 9, "#ffd23f", stroke=False, op="0.3")
        c.circle(x, y, 4, "#ffe58a", stroke=False)
    grass_tufts(c, 12, "#2f6a43")


# ------------------------------------------------------------------ castle

def castle_wall(c, top, bottom, base, shade, hole):
    c.path("M0 %dH1280V%dH0Z" % (top, bottom), base, w=8)
    for i in range(33):
        x = i * 40
        c.path(rpoly([(x + 4, top - 24), (x + 28, top - 24), (x + 28, top + 2), (x + 4, top + 2)], 3), base, w=6)
    for row in range(3):
        y = top + 30 + row * 46
        if y > bottom - 10:
            break
        off = 0 if row % 2 else 50
        for i in range(14):
            x = off + i * 100
            c.line([(x, y), (x + 80, y)], w=3, color=shade)


def tower(c, x, top, bottom, wd, base, roof, flag=None):
    c.poly([(x - wd / 2, bottom), (x - wd / 2, top), (x + wd / 2, top), (x + wd / 2, bottom)], base, r=4, w=8)
    c.poly([(x - wd / 2 - 14, top + 4), (x, top - wd * 1.1), (x + wd / 2 + 14, top + 4)], roof, r=[4, 8, 4], w=8)
    c.path("M%d %dV%dQ%d %d %d %dV%dZ" % (x - 12, top + 90, top + 60, x, top + 40, x + 12, top + 60, top + 90),
           "#3f3350", w=5)
    if flag:
        fx, fy = x, top - wd * 1.1
        c.line([(fx, fy), (fx, fy - 60)], w=5)
        c.path(polyline([(fx, fy - 60), (fx + 50, fy - 48), (fx, fy - 34)], True), col(flag), w=5)


def castle_a(c):
    sky(c, [(0, "#6fb3ec"), (0.6, "#bfe3f7"), (1, "#f2f7e8")])
    cloud(c, 300, 90, 1.1)
    cloud(c, 980, 140, 1.3)
    sun(c, 640, 70, 40, "#ffe58a")
    tower(c, 140, 150, GROUND, 130, "steel", "blue", "red")
    tower(c, 1140, 150, GROUND, 130, "steel", "blue", "gold")
    castle_wall(c, 300, GROUND, "#c9d3dd", "#8593a3", "#3f3350")
    # the gate in the middle of the wall, shut
    c.path("M560 %dV380Q640 300 720 380V%dZ" % (GROUND, GROUND), PAL["wood"][1], w=8)
    for x in (590, 620, 660, 690):
        c.line([(x, 360 if x in (620, 660) else 380), (x, GROUND)], w=4)
    for x, cc in ((300, "red"), (440, "blue"), (800, "blue"), (940, "red")):
        banner(c, x, 320, cc)
    floor(c, "#b3a89a", "#a39889")
    # cobbles
    rnd = random.Random(21)
    for row in range(5):
        y = GROUND + 30 + row * 42
        for i in range(18):
            x = i * 76 + (38 if row % 2 else 0) + rnd.uniform(-6, 6)
            c.path(rpoly([(x, y), (x + 60, y), (x + 60, y + 28), (x, y + 28)], 10), "none", w=3, op="0.35")
    # the well and a cart of hay
    c.poly([(1010, 650), (1010, 590), (1130, 590), (1130, 650)], "stone", r=8, w=7)
    c.line([(1020, 590), (1020, 520)], w=8)
    c.line([(1120, 590), (1120, 520)], w=8)
    c.poly([(1000, 530), (1070, 495), (1140, 530)], "red", r=[4, 6, 4], w=7)
    c.poly([(120, 640), (120, 590), (290, 590), (290, 640)], "wood", r=6, w=7)
    c.blob([(125, 595), (150, 560), (210, 548), (270, 560), (286, 594)], "gold", w=6)
    for x in (150, 260):
        c.circle(x, 650, 22, PAL["wood"][1], w=6)


def castle_b(c):
    sky(c, [(0, "#1c2656"), (0.5, "#2b3a78"), (1, "#4a4470")])
    stars(c, 31, 50, 260)
    moon(c, 1050, 120, 54)
    # inner keep behind the walls
    c.poly([(420, 300), (420, 150), (860, 150), (860, 300)], "#5d626d", r=4, w=8)
    for x in (470, 560, 650, 740, 800):
        c.path("M%d 250V215Q%d 195 %d 215V250Z" % (x, x + 14, x + 28), "#ffd23f", w=5)
    tower(c, 640, 100, 160, 90, "#5d626d", "night", "red")
    castle_wall(c, 300, GROUND, "#8a8f99", "#5d626d", "#231f36")
    for x in (180, 380, 900, 1100):
        torch(c, x, 430, 1.0)
    c.path("M560 %dV380Q640 300 720 380V%dZ" % (GROUND, GROUND), "#231f36", w=8)
    # raised portcullis
    for x in range(575, 720, 24):
        c.line([(x, 345 if 600 < x < 690 else 370), (x, 400)], w=5, color=PAL["steel"][1])
    c.line([(568, 400), (712, 400)], w=5, color=PAL["steel"][1])
    floor(c, "#6f675f", "#5f5850")
    c.path("M520 %dL760 %dL820 720H460Z" % (GROUND, GROUND), "#8a8079", w=0, stroke=False)
    c.line([(520, GROUND), (460, 720)], w=4, op="0.4")
    c.line([(760, GROUND), (820, 720)], w=4, op="0.4")
    for x, y in ((140, 660), (1150, 640)):
        c.poly([(x - 40, y), (x - 40, y - 70), (x + 40, y - 70), (x + 40, y)], "wood", r=6, w=7)
        c.line([(x - 40, y - 35), (x + 40, y - 35)], w=4)


# ------------------------------------------------------------------ pagoda

def roof(c, x, y, wd, color, h=34):
    c.poly([(x - wd / 2 - 30, y), (x - wd / 2 + 10, y - h), (x + wd / 2 - 10, y - h), (x + wd / 2 + 30, y),
            (x + wd / 2 + 40, y - 14), (x + wd / 2 + 30, y + 6), (x - wd / 2 - 30, y + 6), (x - wd / 2 - 40, y - 14)],
           color, r=6, w=7)


def pagoda(c, x, base, s=1.0):
    floors = 4
    for i in range(floors):
        wd = (220 - i * 36) * s
        y0 = base - i * 90 * s
        c.poly([(x - wd / 2 + 10, y0), (x - wd / 2 + 10, y0 - 60 * s), (x + wd / 2 - 10, y0 - 60 * s),
                (x + wd / 2 - 10, y0)], "red", r=2, w=7)
        for k in range(3):
            wx = x - wd / 2 + 28 + k * (wd - 56) / 2
            c.poly([(wx - 9 * s, y0 - 10 * s), (wx - 9 * s, y0 - 44 * s), (wx + 9 * s, y0 - 44 * s),
                    (wx + 9 * s, y0 - 10 * s)], "#ffd23f", r=2, w=4)
        roof(c, x, y0 - 60 * s, wd, "dark2", 30 * s)
    c.line([(x, base - floors * 90 * s - 30 * s), (x, base - floors * 90 * s - 90 * s)], w=6)
    c.circle(x, base - floors * 90 * s - 60 * s, 8 * s, "gold", w=4)


def blossom_tree(c, x, y, s=1.0):
    c.limb([(x, y), (x - 10 * s, y - 80 * s), (x + 20 * s, y - 150 * s)], 20 * s, "wood", t=1.0)
    c.limb([(x - 6 * s, y - 70 * s), (x - 60 * s, y - 120 * s)], 12 * s, "wood", t=1.0)
    for dx, dy, r in ((-70, -150, 60), (0, -190, 70), (70, -160, 60), (-20, -130, 50), (40, -120, 44)):
        c.ball(x + dx * s, y + dy * s, r * s, c="pink", w=7)


def lantern(c, x, y, s=1.0, lit=True):
    c.poly([(x - 16 * s, y), (x - 12 * s, y - 50 * s), (x + 12 * s, y - 50 * s), (x + 16 * s, y)], "stone", r=3,
           w=6)
    c.poly([(x - 26 * s, y - 50 * s), (x, y - 76 * s), (x + 26 * s, y - 50 * s)], "stone", r=[3, 5, 3], w=6)
    if lit:
        c.poly([(x - 7 * s, y - 14 * s), (x - 7 * s, y - 38 * s), (x + 7 * s, y - 38 * s), (x + 7 * s, y - 14 * s)],
               "#ffd23f", r=2, w=3)


def pagoda_a(c):
    sky(c, [(0, "#f2ad72"), (0.45, "#f6c3a8"), (1, "#fbe4c8")])
    sun(c, 980, 300, 90, "#f28c28")
    cloud(c, 260, 150, 1.3, "#fbe4c8", "0.8")
    cloud(c, 760, 110, 1.0, "#fbe4c8", "0.8")
    hills(c, 440, 150, "#d69f76", 13, step=220)
    pagoda(c, 1060, GROUND, 0.9)
    floor(c, "#d8b88a", "#c9a87a")
    c.path("M380 %dL900 %dL1000 720H280Z" % (GROUND, GROUND), "#c9d3dd", w=0, stroke=False, op="0.5")
    blossom_tree(c, 150, GROUND + 20, 1.3)
    blossom_tree(c, 860, GROUND, 0.8)
    for x in (320, 1230):
        lantern(c, x, 640, 1.2)
    rnd = random.Random(4)
    for _ in range(30):
        x, y = rnd.uniform(0, 1280), rnd.uniform(200, 700)
        c.ellipse(x, y, 6, 4, PAL["pink"][0], w=0, stroke=False, rot=rnd.uniform(0, 180))


def pagoda_b(c):
    sky(c, [(0, "#1c2656"), (0.6, "#3a3559"), (1, "#5b3597")])
    moon(c, 640, 130, 70, "#ffe58a", "#ffd23f")
    # bamboo on both sides
    rnd = random.Random(17)
    for side in (0, 1):
        for i in range(9):
            x = (40 + i * 42 if side == 0 else 1240 - i * 42) + rnd.uniform(-8, 8)
            if 400 < x < 880:
                continue
            wd = rnd.uniform(16, 24)
            c.poly([(x - wd / 2, GROUND + 10), (x - wd / 2, -10), (x + wd / 2, -10), (x + wd / 2, GROUND + 10)],
                   "green" if i % 2 else "lime", r=2, w=6)
            for y in range(60, GROUND, 90):
                c.line([(x - wd / 2, y + rnd.uniform(-20, 20)), (x + wd / 2, y)], w=4)
    # torii in the back
    for x in (520, 760):
        c.poly([(x - 14, GROUND), (x - 12, 250), (x + 12, 250), (x + 14, GROUND)], "red", r=3, w=8)
    c.poly([(460, 250), (820, 250), (812, 272), (468, 272)], "red", r=3, w=8)
    c.poly([(440, 215), (840, 215), (830, 240), (450, 240)], "#231f36", r=6, w=8)
    floor(c, "#5f5850", "#544e47")
    for x in (300, 980):
        lantern(c, x, 600, 1.4)
        c.circle(x, 560, 70, "#ffd23f", stroke=False, op="0.15")
    for x, y in ((120, 660), (1160, 670)):
        rock(c, x, y, 0.9, "dark2")


# ------------------------------------------------------------------ cove

def palm(c, x, y, s=1.0, lean=1):
    pts = [(x, y), (x + 20 * lean * s, y - 120 * s), (x + 60 * lean * s, y - 230 * s)]
    c.limb(pts, 24 * s, "wood", t=1.0)
    tx, ty = x + 60 * lean * s, y - 230 * s
    for ang in (-170, -130, -90, -50, -10, 30):
        a = math.radians(ang)
        ex, ey = tx + math.cos(a) * 120 * s, ty + math.sin(a) * 70 * s + 30 * s
        mx, my = tx + math.cos(a) * 60 * s, ty + math.sin(a) * 50 * s - 10 * s
        c.path(smooth([(tx, ty), (mx, my), (ex, ey), (mx + 6 * s, my + 20 * s)], True, 0.8), PAL["green"][0], w=7)
    c.ball(tx - 10 * s, ty + 14 * s, 12 * s, c="wood", w=5)
    c.ball(tx + 12 * s, ty + 16 * s, 12 * s, c="wood", w=5)


def ship(c, x, y, s=1.0, sails="white"):
    hull = [(x - 200 * s, y - 60 * s), (x + 220 * s, y - 70 * s), (x + 170 * s, y), (x - 160 * s, y)]
    c.poly(hull, "wood", r=[6, 6, 20, 20], w=8)
    c.line([(x - 180 * s, y - 40 * s), (x + 200 * s, y - 48 * s)], w=4)
    for mx, h in ((x - 70 * s, 260), (x + 70 * s, 300)):
        c.line([(mx, y - 60 * s), (mx, y - h * s)], w=8, color=INK)
        c.line([(mx, y - 60 * s), (mx, y - h * s)], w=4, color=PAL["wood"][1])
        c.poly([(mx - 70 * s, y - (h - 20) * s), (mx + 70 * s, y - (h - 20) * s), (mx + 80 * s, y - (h - 130) * s),
                (mx - 80 * s, y - (h - 130) * s)], sails, r=10, w=7)
    c.path(polyline([(x + 70 * s, y - 300 * s), (x + 130 * s, y - 288 * s), (x + 70 * s, y - 274 * s)], True),
           INK, w=4)


def cove_a(c):
    sky(c, [(0, "#3a86e8"), (0.55, "#8fd0f0"), (1, "#d9f3f7")])
    sun(c, 1120, 110, 55, "#ffe58a")
    cloud(c, 400, 100, 1.2)
    cloud(c, 840, 160, 0.8)
    # the sea with the captain's ship at anchor
    c.path("M0 380H1280V%dH0Z" % GROUND, "#2ec4b6", w=0, stroke=False)
    c.line([(0, 380), (1280, 380)], w=6)
    ship(c, 860, 420, 0.75)
    for x, y in ((100, 420), (360, 450), (560, 410), (1100, 460)):
        c.line([(x, y), (x + 50, y)], w=4, color="#fbf7ef", op="0.8")
    c.path("M0 %dQ320 %d 640 %dT1280 %dV%dH0Z" % (GROUND - 6, GROUND - 26, GROUND - 6, GROUND - 6, GROUND + 20),
           "#fbf7ef", w=0, stroke=False, op="0.8")
    floor(c, "#f2dca0", "#e8cf8e")
    palm(c, 110, GROUND + 60, 1.2, 1)
    palm(c, 1190, GROUND + 70, 1.15, -1)
    # a chest and a barrel on the sand
    c.poly([(980, 660), (980, 610), (1080, 610), (1080, 660)], "wood", r=6, w=7)
    c.poly([(975, 612), (985, 585), (1075, 585), (1085, 612)], "wood", r=10, w=7)
    c.poly([(1020, 630), (1020, 608), (1040, 608), (1040, 630)], "gold", r=2, w=4)
    c.poly([(240, 650), (230, 585), (300, 585), (290, 650)], "wood", r=10, w=7)
    c.line([(233, 605), (297, 605)], w=4)
    c.line([(235, 630), (295, 630)], w=4)
    for x, y in ((420, 690), (880, 680)):
        c.path(rpoly([(x - 16, y), (x, y - 14), (x + 16, y), (x, y + 6)], 4), PAL["pink"][0], w=4)


def cove_b(c):
    sky(c, [(0, "#5e4a86"), (0.4, "#e8443a"), (0.75, "#f28c28"), (1, "#ffd23f")])
    sun(c, 640, 380, 110, "#ffe58a")
    c.path("M0 380H1280V%dH0Z" % GROUND, "#b94a80", w=0, stroke=False)
    c.line([(0, 380), (1280, 380)], w=6)
    for x in (150, 420, 760, 1040):
        c.line([(x, 420), (x + 80, 420)], w=4, color="#ffd23f", op="0.7")
    # the ship's deck: rail, masts and rigging
    c.path("M0 %dH1280V720H0Z" % (GROUND - 20), PAL["wood"][0], w=0, stroke=False)
    for i in range(16):
        x = i * 86
        c.line([(x, GROUND + 20), (x - 60, 720)], w=4, color=PAL["wood"][1])
    c.poly([(-10, GROUND - 70), (1290, GROUND - 70), (1290, GROUND - 40), (-10, GROUND - 40)], "wood", r=4, w=8)
    for i in range(17):
        x = 20 + i * 78
        c.poly([(x - 8, GROUND - 40), (x - 8, GROUND - 6), (x + 8, GROUND - 6), (x + 8, GROUND - 40)], "wood",
               r=2, w=6)
    c.line([(0, GROUND - 6), (1280, GROUND - 6)], w=8)
    for mx in (130, 1150):
        c.poly([(mx - 20, GROUND - 6), (mx - 16, -10), (mx + 16, -10), (mx + 20, GROUND - 6)], "wood", r=4, w=8)
        c.line([(mx, 60), (mx + (400 if mx < 640 else -400), GROUND - 60)], w=5)
        c.line([(mx, 140), (mx + (300 if mx < 640 else -300), GROUND - 60)], w=5)
    c.poly([(160, 40), (420, 70), (400, 230), (170, 250)], "white", r=14, w=7)
    c.poly([(880, 60), (1120, 40), (1110, 250), (880, 220)], "white", r=14, w=7)
    c.line([(0, FEET + 10), (1280, FEET + 10)], w=4, op="0.3")
    for x in (250, 1030):
        c.poly([(x - 40, 690), (x - 48, 610), (x + 48, 610), (x + 40, 690)], "wood", r=12, w=7)
        c.line([(x - 46, 636), (x + 46, 636)], w=4)
        c.line([(x - 44, 664), (x + 44, 664)], w=4)
    c.circle(1180, 660, 30, "#4a4470", w=7)
    c.circle(1210, 680, 26, "#4a4470", w=7)


# ------------------------------------------------------------------ frost

def frost_a(c):
    sky(c, [(0, "#7fb3e8"), (0.6, "#cfe9f7"), (1, "#fbf7ef")])
    cloud(c, 260, 110, 1.0)
    cloud(c, 1000, 80, 1.3)
    peaks(c, 440, 320, "ice", 7, 8, snow="#fbf7ef")
    hills(c, 480, 60, "#d7e9f2", 44, step=140, w=8)
    floor(c, "#eef6f9", "#dcebf2")
    for x, s in ((70, 1.6), (220, 1.2), (1060, 1.3), (1210, 1.7)):
        pine(c, x, GROUND + 40, s, "green", snow="#fbf7ef")
    c.blob([(380, 700), (420, 650), (520, 640), (600, 670), (620, 720)], "white", w=6)
    c.blob([(880, 720), (900, 660), (980, 640), (1060, 670), (1080, 720)], "white", w=6)
    rnd = random.Random(2)
    for _ in range(60):
        c.circle(rnd.uniform(0, 1280), rnd.uniform(0, 700), rnd.choice((3, 4, 5)), "#fbf7ef", stroke=False, op="0.8")


def crystal(c, x, y, h, wd, color="ice", ang=0):
    a = math.radians(ang)
    dx, dy = math.sin(a), -math.cos(a)
    px, py = -dy, dx
    tip = (x + dx * h, y + dy * h)
    pts = [(x + px * wd, y + py * wd), (x + px * wd + dx * h * 0.8, y + py * wd + dy * h * 0.8), tip,
           (x - px * wd + dx * h * 0.8, y - py * wd + dy * h * 0.8), (x - px * wd, y - py * wd)]
    c.poly(pts, color, r=4, w=7)
    c.line([(x, y), (tip[0] * 0.7 + x * 0.3, tip[1] * 0.7 + y * 0.3)], w=3, color="#fbf7ef", op="0.7")


def frost_b(c):
    c.add('<rect width="1280" height="720" fill="#2353a8"/>')
    # the cave mouth: a lighter sky of ice seen through the back
    c.path(smooth([(300, GROUND), (340, 240), (520, 120), (760, 110), (960, 230), (1000, GROUND)], False, 0.9) + "Z",
           "#a6e4f2", w=10)
    peaks(c, GROUND, 200, "blue", 71, 4, snow="#a6e4f2", w=8)
    # icicles from the roof
    rnd = random.Random(6)
    for i in range(22):
        x = i * 60 + rnd.uniform(-10, 10)
        h = rnd.uniform(40, 130) if not 380 < x < 900 else rnd.uniform(20, 60)
        c.poly([(x - 18, -6), (x, h), (x + 18, -6)], "ice", r=[2, 4, 2], w=6)
    floor(c, "#5fb0cf", "#539fbd")
    for x, y, h, ang in ((90, 560, 220, -10), (170, 590, 150, 15), (40, 640, 120, -30), (1190, 560, 240, 8),
                         (1110, 600, 150, -18), (1250, 650, 110, 30), (430, 520, 90, -20), (860, 520, 100, 18)):
        crystal(c, x, y, h, 26, "ice" if ang % 2 else "purple", ang)
    for _ in range(16):
        c.circle(rnd.uniform(0, 1280), rnd.uniform(150, 650), 5, "#fbf7ef", stroke=False, op="0.6")


# ------------------------------------------------------------------ foundry

def gear(c, x, y, r, color="steel", teeth=10):
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.8
        pts.append((x + math.cos(a) * rr, y + math.sin(a) * rr))
    c.poly(pts, color, r=3, w=7)
    c.circle(x, y, r * 0.3, "#3a3559", w=6)


def furnace(c, x, y, wd=220, h=260):
    c.poly([(x - wd / 2, y), (x - wd / 2, y - h), (x + wd / 2, y - h), (x + wd / 2, y)], "#8e4f24", r=8, w=8)
    c.poly([(x - wd / 2 + 20, y - h), (x - 30, y - h - 220), (x + 30, y - h - 220), (x + wd / 2 - 20, y - h)],
           "#6f675f", r=6, w=8)
    c.path("M%d %dV%dQ%d %d %d %dV%dZ" % (x - 60, y - 20, y - 120, x, y - 190, x + 60, y - 120, y - 20), "#f28c28",
           w=7)
    c.path("M%d %dV%dQ%d %d %d %dV%dZ" % (x - 36, y - 20, y - 100, x, y - 150, x + 36, y - 100, y - 20), "#ffd23f",
           w=0, stroke=False)
    c.circle(x, y - 100, 160, "#f28c28", stroke=False, op="0.15")


def foundry_a(c):
    c.add('<rect width="1280" height="720" fill="#3a3559"/>')
    # back wall of riveted plates with a high window strip
    for i in range(9):
        x = i * 150
        c.poly([(x, GROUND), (x, 60), (x + 150, 60), (x + 150, GROUND)], "#5d626d", r=2, w=6)
        for y in (80, GROUND - 20):
            c.circle(x + 16, y, 5, "#8a8f99", w=3)
            c.circle(x + 134, y, 5, "#8a8f99", w=3)
    for i in range(6):
        x = 170 + i * 170
        c.poly([(x, 110), (x + 110, 110), (x + 110, 170), (x, 170)], "#f2ad72", r=4, w=6)
        c.line([(x + 55, 110), (x + 55, 170)], w=4)
    # pipes
    c.path("M0 230H1280", "none", w=40, stroke=True)
    c.add('<path d="M0 230H1280" stroke="%s" stroke-width="28"/>' % PAL["steel"][1])
    c.add('<path d="M0 224H1280" stroke="%s" stroke-width="10"/>' % PAL["steel"][0])
    for x in (300, 980):
        c.poly([(x - 26, 200), (x + 26, 200), (x + 26, 260), (x - 26, 260)], "steel", r=4, w=6)
    furnace(c, 150, GROUND + 10, 240, 240)
    furnace(c, 1130, GROUND + 10, 240, 240)
    gear(c, 640, 320, 90, "bronze", 12)
    gear(c, 760, 380, 50, "steel", 9)
    floor(c, "#4a4470", "#3f3a62")
    for i in range(14):
        x = i * 100
        c.line([(x, GROUND + 10), (x - 80, 720)], w=4, color="#2e2a45")
    # a channel of molten iron across the front
    c.path("M0 690Q640 660 1280 690V720H0Z", "#f28c28", w=6)
    c.path("M0 700Q640 674 1280 700V720H0Z", "#ffd23f", w=0, stroke=False)


def foundry_b(c):
    sky(c, [(0, "#6f675f"), (0.5, "#a39a8f"), (1, "#f2ad72")])
    for x, h in ((120, 330), (260, 260), (1020, 300), (1170, 360)):
        c.poly([(x - 34, GROUND), (x - 26, GROUND - h), (x + 26, GROUND - h), (x + 34, GROUND)], "bronze", r=4,
               w=8)
        for k in range(3):
            c.line([(x - 30, GROUND - h + 40 + k * 60), (x + 30, GROUND - h + 40 + k * 60)], w=4)
        for k in range(3):
            cloud(c, x + 20 + k * 40, GROUND - h - 40 - k * 55, 0.6 + 0.2 * k, "#d7d0c4", "0.7")
    hills(c, GROUND, 130, "#7d4a2e", 66, step=120, w=8)
    # heaps of scrap with gears and a broken robot arm
    floor(c, "#a5683a", "#93592f")
    gear(c, 200, 610, 70, "steel", 10)
    gear(c, 1080, 600, 80, "bronze", 11)
    c.poly([(380, GROUND + 10), (450, GROUND - 60), (520, GROUND + 10)], "steel", r=8, w=7)
    c.poly([(800, GROUND + 10), (870, GROUND - 40), (930, GROUND + 10)], "bronze", r=8, w=7)
    c.limb([(1180, 700), (1220, 560), (1150, 480)], 26, "orange", t=1.0)
    c.poly([(1120, 470), (1150, 440), (1180, 470), (1150, 500)], "steel", r=4, w=6)
    for x, y in ((330, 680), (960, 690)):
        c.poly([(x - 40, y), (x - 30, y - 26), (x + 34, y - 30), (x + 44, y)], "steel", r=6, w=6)


# ------------------------------------------------------------------ citadel

def citadel_a(c):
    sky(c, [(0, "#231f36"), (0.5, "#5b3597"), (1, "#8e5bd6")])
    stars(c, 41, 30, 240, "#d7d0c4")
    moon(c, 230, 120, 50, "#b6e85a", "#b6e85a")
    # the citadel on its crag, far behind
    c.poly([(760, GROUND), (820, 300), (1000, 260), (1160, 320), (1200, GROUND)], "#3a3559", r=20, w=8)
    for x, top, wd in ((880, 120, 70), (980, 60, 90), (1090, 140, 70)):
        c.poly([(x - wd / 2, 300), (x - wd / 2, top), (x + wd / 2, top), (x + wd / 2, 300)], "#2e2a45", r=2, w=8)
        c.poly([(x - wd / 2 - 10, top + 4), (x, top - 90), (x + wd / 2 + 10, top + 4)], "#231f36", r=[3, 6, 3],
               w=8)
        c.poly([(x - 8, top + 70), (x - 8, top + 40), (x + 8, top + 40), (x + 8, top + 70)], "#b6e85a", r=2, w=4)
    # a lightning bolt
    c.path(polyline([(640, 0), (610, 110), (650, 110), (590, 250), (690, 90), (650, 90), (690, 0)], True), "gold",
           w=6)
    hills(c, GROUND, 70, "#2e2a45", 88, step=150, w=8)
    floor(c, "#4a4470", "#3f3a62")
    for x, y in ((120, 650), (1150, 660)):
        rock(c, x, y, 1.2, "dark2")
    for x in (300, 980):
        c.poly([(x - 10, GROUND + 60), (x - 6, GROUND - 50), (x + 6, GROUND - 50), (x + 10, GROUND + 60)], "#231f36",
               r=2, w=6)
        flame(c, x, GROUND - 50, 0.9, w=5, outer="#5cc85a", inner="#b6e85a")


def citadel_b(c):
    c.add('<rect width="1280" height="720" fill="#231f36"/>')
    # throne hall: pillars, long banners and a stained window
    c.path("M520 300V120Q640 20 760 120V300Z", "#8e5bd6", w=10)
    c.line([(640, 40), (640, 300)], w=6)
    c.line([(520, 200), (760, 200)], w=6)
    c.circle(640, 150, 30, "#b6e85a", w=6)
    for x in (80, 330, 950, 1200):
        c.poly([(x - 50, GROUND), (x - 40, 0), (x + 40, 0), (x + 50, GROUND)], "#4a4470", r=2, w=8)
        c.line([(x - 20, 0), (x - 24, GROUND)], w=4, op="0.5")
        banner(c, x - 30, 60, "purple", 260, 60, "#b6e85a")
    c.poly([(560, GROUND), (560, 400), (600, 340), (680, 340), (720, 400), (720, GROUND)], "#2e2a45", r=12, w=8)
    c.poly([(590, GROUND), (590, 410), (690, 410), (690, GROUND)], "purple", r=6, w=6)
    floor(c, "#3a3559", "#342f50")
    c.path("M560 %dL720 %dL840 720H440Z" % (GROUND, GROUND), "#8e5bd6", w=6)
    c.path("M580 %dL700 %dL800 720H480Z" % (GROUND, GROUND), "#5b3597", w=0, stroke=False)
    for x in (210, 1070):
        c.poly([(x - 30, 650), (x - 20, 600), (x + 20, 600), (x + 30, 650)], "#2e2a45", r=4, w=6)
        flame(c, x, 600, 1.1, w=5, outer="#5cc85a", inner="#b6e85a")
        c.circle(x, 560, 90, "#5cc85a", stroke=False, op="0.12")


# ------------------------------------------------------------------ the world map

def map_world():
    c = Pic(1280, 720)
    c.add('<rect width="1280" height="720" fill="#3a86e8"/>')
    for i in range(30):
        rnd = random.Random(i)
        x, y = rnd.uniform(0, 1280), rnd.uniform(0, 720)
        c.line([(x, y), (x + 40, y)], w=4, color="#8fd0f0", op="0.6")
    land = [(40, 140), (260, 90), (520, 110), (760, 80), (1000, 100), (1220, 150), (1250, 360), (1190, 430),
            (1000, 420), (960, 520), (960, 680), (700, 700), (400, 690), (120, 690), (30, 520), (60, 320)]
    c.path(smooth(land, True, 0.8), "#f2dca0", w=12)
    c.path(smooth([(p[0] * 0.97 + 20, p[1] * 0.96 + 14) for p in land], True, 0.8), "#8fd07a", w=0, stroke=False)
    # regions: forest bottom-left, castle, pagoda, cove on the coast, snowy peaks top-right,
    # the foundry's smoke in the middle, the dark citadel top-left
    for x, y in ((90, 620), (140, 580), (230, 640), (80, 520), (270, 600)):
        tree(c, x, y, 0.28)
    c.poly([(420, 640), (420, 580), (500, 580), (500, 640)], "steel", r=3, w=6)
    c.poly([(410, 584), (460, 540), (510, 584)], "blue", r=[3, 5, 3], w=6)
    blossom_tree(c, 690, 620, 0.35)
    blossom_tree(c, 830, 610, 0.3)
    # a little ship in the bay by the cove
    c.poly([(1080, 600), (1180, 600), (1160, 628), (1098, 628)], "wood", r=6, w=5)
    c.line([(1130, 600), (1130, 540)], w=5)
    c.poly([(1134, 546), (1170, 590), (1134, 590)], "white", r=3, w=5)
    for x, y in ((1040, 660), (1200, 560), (1010, 470)):
        c.line([(x, y), (x + 36, y)], w=4, color="#8fd0f0", op="0.8")
    for x, y, s in ((620, 420, 0.5), (560, 660, 0.45), (900, 660, 0.4), (240, 420, 0.45)):
        rock(c, x, y, s)
    for x in (990, 1060, 1130):
        c.poly([(x - 60, 310), (x, 180), (x + 60, 310)], "ice", r=[3, 8, 3], w=6)
        c.poly([(x - 22, 224), (x, 180), (x + 22, 224)], "white", r=[3, 6, 3], w=4)
    for x in (660, 780):
        c.poly([(x - 16, 300), (x - 12, 210), (x + 12, 210), (x + 16, 300)], "bronze", r=3, w=6)
        cloud(c, x + 20, 190, 0.4, "#d7d0c4", "0.8")
    c.path(smooth([(200, 330), (250, 180), (380, 130), (520, 190), (560, 330)], False, 0.9) + "Z", "#5b3597",
           w=8, op="0.85")
    for x, top in ((330, 170), (400, 140), (460, 180)):
        c.poly([(x - 20, 290), (x - 20, top), (x + 20, top), (x + 20, 290)], "#2e2a45", r=2, w=6)
        c.poly([(x - 26, top + 4), (x, top - 40), (x + 26, top + 4)], "#231f36", r=[2, 4, 2], w=6)
    # the road between the levels, in map order
    d = smooth(level_places(), False, 0.9)
    c.add('<path d="%s" fill="none" stroke="%s" stroke-width="34"/>' % (d, INK))
    c.add('<path d="%s" fill="none" stroke="%s" stroke-width="22"/>' % (d, "#d69f76"))
    c.add('<path d="%s" fill="none" stroke="%s" stroke-width="6" stroke-dasharray="18 22"/>' % (d, "#fbf7ef"))
    # a compass rose in the sea corner
    cx, cy = 1190, 640
    c.circle(cx, cy, 50, "#fbf7ef", w=6)
    c.poly([(cx, cy - 44), (cx + 12, cy), (cx, cy + 44), (cx - 12, cy)], "red", r=2, w=5)
    c.poly([(cx - 44, cy), (cx, cy - 10), (cx + 44, cy), (cx, cy + 10)], "steel", r=2, w=5)
    return c


THEMES = {
    "forest": (forest_a, forest_b),
    "castle": (castle_a, castle_b),
    "pagoda": (pagoda_a, pagoda_b),
    "cove": (cove_a, cove_b),
    "frost": (frost_a, frost_b),
    "foundry": (foundry_a, foundry_b),
    "citadel": (citadel_a, citadel_b),
}


def picture(draw):
    """The level's picture: its first background at a quarter size, lines kept bold."""
    c = Pic(320, 180)
    c.defs.append('<clipPath id="frame"><rect x="3" y="3" width="314" height="174" rx="16"/></clipPath>')
    c.add('<g clip-path="url(#frame)">')
    c.group_open("scale(0.25)")
    c.k = 2.0
    # gradients are shared by id inside one file; each picture has its own
    draw(c)
    c.group_close()
    c.group_close()
    c.add('<rect x="3" y="3" width="314" height="174" rx="16" fill="none" stroke="%s" stroke-width="6"/>' % INK)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (a, b) in THEMES.items():
        for variant, draw in (("a", a), ("b", b)):
            c = Pic(1280, 720)
            draw(c)
            c.save(os.path.join(OUT, "bg_level_%s_%s.svg" % (name, variant)))
        picture(a).save(os.path.join(OUT, "level_%s.svg" % name))
    map_world().save(os.path.join(OUT, "map_world.svg"))


if __name__ == "__main__":
    main()
