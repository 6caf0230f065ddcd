#!/usr/bin/env python3
"""Draws Duelhall's skill icons, effect sprites and battle backgrounds.

  python3 tools/art/icons.py

content/art/skills/skill_<key>.svg   256x256 rounded-square icons
content/art/fx/fx_<name>.svg         256x256 transparent sprites, drawn for the player's side (the game
                                     mirrors them for the opponent): projectiles (fireball, poison) fly
                                     to the RIGHT, falling ones (lightning, meteor, holylight) come from
                                     the upper right, rising ones (icespike, earthquake, thorns) stand on
                                     the bottom edge, bursting/spinning ones (shadow, arcane, whirlwind,
                                     bladestorm, hit, spark, heal) are round
content/art/backgrounds/bg_arena_0N.svg  1280x720, ground line at y = 540
"""
import math
import os

from svgkit import PAL, INK, Pic, Frame, rpoly, smooth, polyline, n

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "art")
W = PAL["white"][0]


def star_pts(x, y, r, k=5, inner=0.45, rot=-90):
    p = []
    for i in range(k * 2):
        a = math.radians(rot + i * 180 / k)
        rr = r if i % 2 == 0 else r * inner
        p.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    return p


def ring_pts(x, y, r, k, jitter=0.0, rot=0):
    return [(x + r * (1 + (jitter if i % 2 else 0)) * math.cos(math.radians(rot + i * 360 / k)),
             y + r * (1 + (jitter if i % 2 else 0)) * math.sin(math.radians(rot + i * 360 / k))) for i in range(k)]


def scale_pts(pts, cx, cy, s):
    return [(cx + (x - cx) * s, cy + (y - cy) * s) for x, y in pts]


def tile(c, cc):
    d = "M48 8H208Q248 8 248 48V208Q248 248 208 248H48Q8 248 8 208V48Q8 8 48 8Z"
    c.add('<path d="%s" fill="%s"/>' % (d, PAL[cc][1]))
    c.add('<path d="%s" fill="%s" transform="matrix(0.92 0 0 0.92 4 4)"/>' % (d, PAL[cc][0]))
    c.path(d, "none", 6)


def sparkle(c, x, y, r, cc="white", w=4):
    c.poly(star_pts(x, y, r, 4, 0.3), cc, r=1, w=w, shade=False)


# ------------------------------------------------------------------ symbols (shared by skills and fx)


def fireball(c, x, y, s=1.0, ang=0):
    """Fireball with its head at (x, y), flames trailing opposite to ang (0 = flying right)."""
    f = Frame(x, y, ang + 180)
    outer = [(-52, 0), (-36, -38), (0, -54), (40, -44), (70, -58), (66, -30), (104, -28), (84, -6), (118, 8),
             (80, 22), (96, 46), (52, 44), (0, 54), (-38, 38)]
    inner = [(-32, 0), (-20, -24), (6, -32), (40, -24), (64, -30), (56, -8), (80, 6), (50, 20), (8, 32), (-22, 24)]
    o = f.pts([(u * s, v * s) for u, v in outer])
    i = f.pts([(u * s, v * s) for u, v in inner])
    c.blob(o, "red", t=0.8, pivot=f.p(-20 * s, -20 * s))
    c.blob(i, "orange", t=0.8, w=4)
    c.ball(*f.p(-4 * s, 2 * s), 20 * s, 18 * s, "gold", w=4)
    c.ellipse(*f.p(-10 * s, -8 * s), 6 * s, 4 * s, W, stroke=False)


def ice_shard(c, x, y, length, wd, ang, shade=True):
    f = Frame(x, y, ang)
    pts = f.pts([(0, 0), (length * 0.3, -wd / 2), (length, 0), (length * 0.3, wd / 2)])
    c.poly(pts, "ice", r=[3, 4, 2, 4], pivot=f.p(length * 0.3, -wd / 3), shade=shade)
    c.line([f.p(length * 0.08, 0), f.p(length * 0.85, 0)], w=3, color=PAL["ice"][1])
    c.line([f.p(length * 0.3, -wd / 2 + 6), f.p(length * 0.6, -wd / 4)], w=3, color=W)


def bolt(c, pts, cc="gold"):
    c.poly(pts, cc, r=4)
    c.line([pts[0], pts[1]], w=0)


def rock(c, x, y, r, cc="stone", rot=0):
    pts = [(x + r * math.cos(math.radians(a + rot)) * k, y + r * math.sin(math.radians(a + rot)) * k)
           for a, k in ((0, 1.0), (60, 0.85), (120, 1.0), (180, 0.9), (240, 1.0), (300, 0.8))]
    c.poly(pts, cc, r=r * 0.22)


def drop(c, x, y, r, cc="green"):
    d = "M%s %sC%s %s %s %s %s %sA%s %s 0 0 1 %s %sC%s %s %s %s %s %sZ" % (
        n(x), n(y - r * 2), n(x + r * 0.4), n(y - r * 1.2), n(x + r), n(y - r * 0.7), n(x + r), n(y),
        n(r), n(r), n(x - r), n(y),
        n(x - r), n(y - r * 0.7), n(x - r * 0.4), n(y - r * 1.2), n(x), n(y - r * 2))
    c.shaded(d, [(x - r, y - r * 2), (x + r, y + r)], cc, pivot=(x - r * 0.4, y - r * 0.6), s=0.78)
    return d


def tornado(c, x, top, bottom, wd, cc="white", band="teal"):
    pts = [(x - wd / 2, top), (x + wd / 2, top), (x + wd * 0.12, bottom - 18), (x + 4, bottom), (x - 10, bottom - 6),
           (x - wd * 0.16, bottom - 30)]
    d = smooth([(x - wd / 2, top), (x - wd * 0.3, top + (bottom - top) * 0.4), (x - wd * 0.12, bottom - 30),
                (x - 6, bottom)], False)
    d += "L" + n(x + 8) + " " + n(bottom - 4) + smooth([(x + 8, bottom - 4), (x + wd * 0.16, bottom - 34),
                                                       (x + wd * 0.32, top + (bottom - top) * 0.4),
                                                       (x + wd / 2, top)], False).replace("M", "L", 1) + "Z"
    c.shaded(d, pts, cc, pivot=(x - wd * 0.3, top), s=0.82)
    h = bottom - top
    for i, k in enumerate((0.18, 0.38, 0.58, 0.76)):
        yy = top + h * k
        half = wd / 2 * (1 - k * 0.82)
        c.path("M%s %sQ%s %s %s %s" % (n(x - half + 4), n(yy), n(x), n(yy + 14), n(x + half - 2), n(yy - 4)),
               "none", 0, extra='stroke="%s" stroke-width="%s"' % (PAL[band][1], c.swv(5)))
    c.ellipse(x, top, wd / 2, 14, PAL[cc][1])
    c.ellipse(x - 4, top - 2, wd / 2 - 12, 7, PAL[cc][0], stroke=False)


def sword_icon(c, x, y, ang, length=110, wd=20):
    f = Frame(x, y, ang)
    c.poly(f.pts([(-30, -6), (6, -6), (6, 6), (-30, 6)]), "wood", r=3, w=5)
    c.ball(*f.p(-34), 9, c="gold", w=5)
    c.poly(f.pts([(12, -wd / 2), (length - wd, -wd / 2), (length, 0), (length - wd, wd / 2), (12, wd / 2)]),
           "steel", r=[2, 3, 2, 3, 2], pivot=f.p(30, -wd / 2))
    c.line(f.pts([(20, 0), (length - wd - 4, 0)]), w=3, color=PAL["steel"][1])
    c.poly(f.pts([(4, -24), (14, -24), (14, 24), (4, 24)]), "gold", r=4, w=5)


def blades(c, x, y, r, k=3, rot=0, cc="steel"):
    """Swords spinning around a centre, with swirl marks."""
    for i in range(k):
        a = rot + i * 360 / k
        f = Frame(x, y, a)
        arc = smooth([f.p(r * 0.98, r * 0.12), f.p(r * 0.84, r * 0.5), f.p(r * 0.56, r * 0.8)], False)
        c.path(arc, "none", 12)
        c.path(arc, "none", 0, extra='stroke="%s" stroke-width="%s"' % (W, c.swv(5)))
    for i in range(k):
        a = rot + i * 360 / k
        f = Frame(x, y, a)
        hx, hy = f.p(r * 0.26, -r * 0.12)
        sword_icon(c, hx, hy, a + 8, length=r * 0.7, wd=r * 0.24)
    c.ball(x, y, r * 0.14, r * 0.14, "gold", w=5, hl=True)


def thorn_vine(c, pts, wd=16, spikes=True, cc="wood"):
    d = smooth(pts, False)
    c.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (d, INK, c.swv(wd + 12)))
    c.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (d, PAL[cc][1], c.swv(wd)))
    c.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" transform="translate(-2 -2)"/>' % (
        d, PAL[cc][0], c.swv(max(3, wd - 9))))
    if spikes:
        for i in range(1, len(pts) - 1):
            (x0, y0), (x1, y1) = pts[i - 1], pts[i + 1]
            dx, dy = x1 - x0, y1 - y0
            ln = math.hypot(dx, dy) or 1
            nx, ny = -dy / ln, dx / ln
            side = 1 if i % 2 else -1
            bx, by = pts[i]
            tip = (bx + nx * side * (wd / 2 + 18) + dx / ln * 6, by + ny * side * (wd / 2 + 18) + dy / ln * 6)
            b1 = (bx - dx / ln * 8 + nx * side * wd * 0.3, by - dy / ln * 8 + ny * side * wd * 0.3)
            b2 = (bx + dx / ln * 8 + nx * side * wd * 0.3, by + dy / ln * 8 + ny * side * wd * 0.3)
            c.poly([b1, tip, b2], "white", r=[2, 1, 2], w=4, shade=False)


def leaf(c, x, y, ln, ang, cc="green"):
    f = Frame(x, y, ang)
    d = "M%s %sQ%s %s %s %sQ%s %s %s %sZ" % (
        *[n(v) for v in f.p(0, 0)], *[n(v) for v in f.p(ln * 0.5, -ln * 0.42)], *[n(v) for v in f.p(ln, 0)],
        *[n(v) for v in f.p(ln * 0.5, ln * 0.42)], *[n(v) for v in f.p(0, 0)])
    c.path(d, PAL[cc][0], w=5)
    c.line([f.p(ln * 0.1, 0), f.p(ln * 0.8, 0)], w=3, color=PAL[cc][1])


def shadow_wisp(c, x, y, s=1.0, eyes=True):
    pts = [(x - 56 * s, y + 60 * s), (x - 64 * s, y + 6 * s), (x - 40 * s, y - 44 * s), (x - 8 * s, y - 66 * s),
           (x - 14 * s, y - 30 * s), (x + 18 * s, y - 62 * s), (x + 20 * s, y - 24 * s), (x + 52 * s, y - 40 * s),
           (x + 58 * s, y + 8 * s), (x + 48 * s, y + 56 * s), (x + 22 * s, y + 40 * s), (x, y + 64 * s),
           (x - 24 * s, y + 44 * s)]
    c.blob(pts, "dark", t=0.8, pivot=(x - 30 * s, y - 30 * s))
    c.flatblob([(x - 34 * s, y + 34 * s), (x - 40 * s, y), (x - 20 * s, y - 26 * s), (x, y - 8 * s),
                (x + 30 * s, y - 16 * s), (x + 34 * s, y + 26 * s), (x, y + 40 * s)], "purple", w=0, i=1)
    if eyes:
        for ex in (-18, 18):
            c.path("M%s %sQ%s %s %s %sQ%s %s %s %sZ" % (
                n(x + (ex - 12) * s), n(y + 4 * s), n(x + ex * s), n(y - 10 * s), n(x + (ex + 12) * s), n(y + 4 * s),
                n(x + ex * s), n(y + 10 * s), n(x + (ex - 12) * s), n(y + 4 * s)), PAL["pink"][0], w=4)


def rune_ring(c, x, y, r, cc="white"):
    c.circle(x, y, r, "none", w=16)
    c.add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (
        n(x), n(y), n(r), PAL[cc][0], c.swv(6)))
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        c.poly([(x + (r - 1) * math.cos(a) + 7 * math.cos(a + 1.57), y + (r - 1) * math.sin(a) + 7 * math.sin(a + 1.57)),
                (x + (r + 9) * math.cos(a), y + (r + 9) * math.sin(a)),
                (x + (r - 1) * math.cos(a) - 7 * math.cos(a + 1.57), y + (r - 1) * math.sin(a) - 7 * math.sin(a + 1.57)),
                (x + (r - 11) * math.cos(a), y + (r - 11) * math.sin(a))], cc, r=1, w=3.5, shade=False)


# ------------------------------------------------------------------ skills


def skill(name, cc, draw):
    c = Pic(256, 256)
    tile(c, cc)
    draw(c)
    c.save(os.path.join(ART, "skills", "skill_%s.svg" % name))


def s_fireball(c):
    fireball(c, 108, 148, 1.05, ang=135)


def s_icespike(c):
    c.blob([(36, 214), (60, 188), (128, 180), (196, 188), (222, 214)], "white", t=0.8)
    ice_shard(c, 78, 206, 124, 44, -112)
    ice_shard(c, 178, 206, 124, 44, -68)
    ice_shard(c, 128, 210, 176, 58, -90)
    sparkle(c, 206, 66, 14)
    sparkle(c, 52, 90, 10)


def s_lightning(c):
    c.poly([(150, 28), (76, 140), (122, 140), (92, 230), (184, 106), (136, 106), (176, 28)], "gold",
           r=[4, 3, 2, 3, 3, 2, 4], pivot=(110, 60))
    c.line([(152, 48), (100, 128)], w=4, color=W)
    sparkle(c, 58, 70, 14)
    sparkle(c, 204, 178, 12)


def s_earthquake(c):
    c.poly([(26, 158), (112, 148), (100, 180), (122, 204), (104, 232), (26, 232)], "stone", r=[6, 4, 3, 3, 3, 6])
    c.poly([(136, 150), (230, 164), (230, 232), (122, 232), (142, 206), (118, 180)], "stone", r=[4, 6, 6, 3, 3, 3])
    c.line([(56, 186), (84, 182)], w=3)
    c.line([(176, 196), (208, 200)], w=3)
    rock(c, 70, 96, 22, rot=10)
    rock(c, 128, 62, 28, rot=35)
    rock(c, 190, 100, 20, rot=-10)
    for x0, y0, x1, y1 in ((92, 128, 104, 112), (156, 126, 146, 108), (128, 110, 128, 96)):
        c.line([(x0, y0), (x1, y1)], w=4)


def s_poison(c):
    drop(c, 124, 164, 62, "green")
    c.ellipse(98, 128, 9, 16, W, stroke=False, rot=20)
    for x, y, r in ((150, 178, 12), (118, 196, 8), (160, 144, 7)):
        c.circle(x, y, r, PAL["lime"][0], w=4)
    for x, y, r in ((204, 74, 12), (216, 116, 8), (190, 42, 7)):
        c.circle(x, y, r, PAL["green"][0], w=4)


def s_holylight(c):
    for i in range(12):
        a = i * 30 - 90
        f = Frame(128, 128, a)
        ln = 108 if i % 2 == 0 else 80
        c.poly(f.pts([(34, -12), (ln, 0), (34, 12)]), "white", r=[2, 2, 2], w=5, shade=False)
    c.ball(128, 128, 44, 44, "white", hl=False)
    c.poly([(120, 98), (136, 98), (136, 120), (158, 120), (158, 136), (136, 136), (136, 160), (120, 160), (120, 136),
            (98, 136), (98, 120), (120, 120)], "gold", r=2, w=4, shade=False)


def s_shadow(c):
    shadow_wisp(c, 128, 136, 1.3)


def s_whirlwind(c):
    tornado(c, 128, 50, 222, 170)
    for x, y in ((44, 120), (212, 150)):
        c.path("M%d %dQ%d %d %d %d" % (x - 18, y, x, y - 12, x + 18, y), "none", 6)


def s_meteor(c):
    # flame trail to the upper right, rock at the lower left
    c.blob([(96, 124), (150, 52), (178, 60), (240, 20 + 6), (214, 86), (238, 120), (176, 130), (134, 190)], "red",
           t=0.8, pivot=(150, 70))
    c.blob([(104, 140), (150, 80), (196, 62), (180, 108), (200, 124), (150, 144), (124, 178)], "orange", t=0.8, w=4)
    rock(c, 96, 164, 54, cc="wood", rot=12)
    for x, y, r in ((78, 150, 12), (112, 186, 9), (116, 140, 7)):
        c.circle(x, y, r, PAL["wood"][1], w=4)


def s_thorns(c):
    thorn_vine(c, [(40, 226), (84, 176), (70, 120), (110, 82), (160, 96), (184, 58), (214, 36)], wd=18)
    leaf(c, 110, 82, 50, -150)
    leaf(c, 160, 96, 46, 40)
    leaf(c, 84, 176, 40, 30)


def s_arcane(c):
    rune_ring(c, 128, 128, 84)
    c.poly(star_pts(128, 128, 62, 4, 0.34), "purple", r=2, pivot=(110, 100))
    c.poly(star_pts(128, 128, 30, 4, 0.38, rot=-45), "white", r=2, w=4, shade=False)


def s_bladestorm(c):
    blades(c, 128, 128, 118, k=3, rot=-90)


SKILLS = [
    ("fireball", "red", s_fireball),
    ("icespike", "ice", s_icespike),
    ("lightning", "purple", s_lightning),
    ("earthquake", "wood", s_earthquake),
    ("poison", "lime", s_poison),
    ("holylight", "gold", s_holylight),
    ("shadow", "purple", s_shadow),
    ("whirlwind", "teal", s_whirlwind),
    ("meteor", "dark2", s_meteor),
    ("thorns", "green", s_thorns),
    ("arcane", "pink", s_arcane),
    ("bladestorm", "fur", s_bladestorm),
]


# ------------------------------------------------------------------ effect sprites


def fx(name, draw):
    c = Pic(256, 256)
    draw(c)
    c.save(os.path.join(ART, "fx", "fx_%s.svg" % name))


def f_fireball(c):
    fireball(c, 170, 128, 1.2, ang=0)
    for x, y, r in ((28, 96, 7), (40, 170, 6), (16, 134, 5)):
        c.poly([(x, y - r * 1.6), (x + r, y), (x, y + r * 1.6), (x - r, y)], "gold", r=1, w=3.5, shade=False)


def f_icespike(c):
    """Rises out of the ground under the target: spikes stand on the bottom edge."""
    c.blob([(20, 246), (40, 222), (128, 212), (216, 222), (236, 246)], "white", t=0.8)
    ice_shard(c, 62, 236, 150, 46, -108)
    ice_shard(c, 194, 236, 150, 46, -72)
    ice_shard(c, 100, 240, 120, 36, -98)
    ice_shard(c, 128, 240, 224, 64, -90)
    sparkle(c, 36, 92, 12)
    sparkle(c, 218, 70, 10)


def f_lightning(c):
    c.poly([(142, 6), (86, 112), (124, 112), (78, 250), (176, 98), (136, 98), (174, 6)], "gold",
           r=[4, 3, 2, 2, 3, 2, 4], pivot=(110, 40))
    c.line([(144, 24), (102, 102)], w=4, color=W)
    c.poly([(150, 146), (206, 176), (188, 182), (222, 226), (174, 186), (190, 180)], "gold", r=2, w=5)
    sparkle(c, 44, 64, 14)
    sparkle(c, 210, 58, 11)
    sparkle(c, 48, 210, 10)


def f_earthquake(c):
    c.poly([(10, 232), (60, 222), (96, 236), (124, 212), (150, 234), (196, 222), (246, 232), (246, 250), (10, 250)],
           "wood", r=[4, 6, 4, 4, 4, 6, 4, 4, 4])
    c.path("M112 232L124 214L134 236", "none", 4)
    rock(c, 74, 170, 26, rot=20)
    rock(c, 132, 110, 34, rot=40)
    rock(c, 192, 160, 24, rot=-5)
    rock(c, 96, 66, 14, rot=0)
    rock(c, 178, 56, 16, rot=30)
    for x0, y0, x1, y1 in ((60, 214, 52, 196), (100, 206, 104, 190), (168, 204, 160, 190), (210, 212, 220, 194)):
        c.line([(x0, y0), (x1, y1)], w=5)


def f_poison(c):
    cloud = ring_pts(128, 130, 88, 14, jitter=-0.18)
    c.blob(cloud, "lime", t=0.9, pivot=(90, 90))
    c.flatblob(scale_pts(ring_pts(128, 130, 60, 10, jitter=-0.15), 128, 130, 1.0), "green", w=0)
    for x, y, r in ((104, 112, 16), (150, 150, 12), (156, 98, 9), (100, 162, 8), (180, 126, 6)):
        c.circle(x, y, r, PAL["lime"][0], w=4)
        c.circle(x - r * 0.35, y - r * 0.35, r * 0.25, W, stroke=False)
    drop(c, 80, 236, 9, "green")
    drop(c, 170, 238, 7, "green")


def f_holylight(c):
    for top, op in ((10, "0.2"), (50, "0.3"), (96, "0.4")):
        c.path("M%d %dQ128 %d %d %dL210 220H46Z" % (92, top + 16, top - 10, 164, top + 16), PAL["gold"][0], w=0,
               op=op)
    for top, op in ((24, "0.35"), (70, "0.5"), (116, "0.6")):
        c.path("M%d %dQ128 %d %d %dL170 220H86Z" % (110, top + 12, top - 6, 146, top + 12), W, w=0, op=op)
    c.ellipse(128, 220, 96, 22, PAL["gold"][0], w=6)
    c.ellipse(128, 218, 62, 12, W, stroke=False)
    for x, y, r in ((58, 120, 12), (196, 90, 14), (176, 176, 9), (78, 40, 9)):
        sparkle(c, x, y, r, "white")


def f_shadow(c):
    """A round burst that spins: dark swirling arms around a violet core."""
    for k in range(5):
        f = Frame(128, 128, k * 72)
        arm = [f.p(20, -26), f.p(72, -44), f.p(114, 4), f.p(90, -6), f.p(62, 8), f.p(26, 22)]
        c.blob(arm, "dark", t=0.9, pivot=f.p(50, -26))
        c.line([f.p(44, -18), f.p(74, -24), f.p(98, -6)], w=4, color=PAL["purple"][0])
    c.ball(128, 128, 40, 40, "purple")
    c.ball(128, 128, 22, 22, "dark", w=5)
    c.circle(121, 121, 5, PAL["pink"][0], stroke=False)


def f_whirlwind(c):
    """Spins while it sweeps across: a round vortex of wind with a leaf and a pebble caught in it."""
    for k in range(3):
        a0 = k * 120
        pts = []
        for i in range(7):
            t = i / 6
            r, a = 24 + 84 * t, math.radians(a0 + 200 * t)
            pts.append((128 + r * math.cos(a), 128 + r * math.sin(a)))
        d = smooth(pts, False)
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="30"/>' % (d, INK))
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="18"/>' % (d, PAL["teal"][0]))
        c.add('<path d="%s" fill="none" stroke="%s" stroke-width="6"/>' % (d, W))
    c.ball(128, 128, 20, 20, "white", w=5)
    leaf(c, 206, 200, 30, -30)
    rock(c, 52, 52, 10, rot=15)


def f_meteor(c):
    """Falls from the upper right onto the target: trail up-right, rock down-left."""
    m = lambda pts: [(256 - x, y) for x, y in pts]
    c.blob(m([(130, 150), (80, 70), (60, 16), (96, 40), (110, 10), (134, 56), (174, 44), (170, 100), (196, 118)]),
           "red", t=0.8, pivot=(150, 40))
    c.blob(m([(140, 150), (104, 88), (100, 52), (126, 76), (156, 70), (166, 110), (180, 130)]), "orange", t=0.8, w=4)
    rock(c, 86, 176, 60, cc="wood", rot=20)
    for x, y, r in ((70, 160, 14), (104, 202, 10), (108, 150, 8)):
        c.circle(x, y, r, PAL["wood"][1], w=4)


def f_thorns(c):
    for pts in ([(60, 240), (52, 190), (80, 140), (62, 84), (84, 44)],
                [(128, 240), (138, 180), (116, 124), (136, 70), (126, 30)],
                [(196, 240), (206, 196), (180, 150), (202, 104), (190, 68)]):
        thorn_vine(c, pts, wd=16)
    leaf(c, 80, 140, 34, -20)
    leaf(c, 180, 150, 34, 200)
    c.poly([(12, 234), (244, 234), (244, 246), (12, 246)], "wood", r=4)


def f_arcane(c):
    """A round rune circle (it bursts and spins, and glows over a fighter as an aura)."""
    c.circle(128, 128, 100, PAL["pink"][0], stroke=False, op="0.25")
    rune_ring(c, 128, 128, 100, "pink")
    c.circle(128, 128, 64, "none", w=12)
    c.add('<circle cx="128" cy="128" r="64" fill="none" stroke="%s" stroke-width="4"/>' % PAL["pink"][0])
    c.poly(star_pts(128, 128, 46, 4, 0.3), "white", r=2, w=4, shade=False)
    for k in range(4):
        a = math.radians(45 + k * 90)
        sparkle(c, 128 + 64 * math.cos(a), 128 + 64 * math.sin(a), 10, "pink")


def f_bladestorm(c):
    blades(c, 128, 128, 114, k=3, rot=-60)


def f_spark(c):
    c.poly(star_pts(128, 128, 116, 4, 0.26), "gold", r=4, pivot=(110, 110), s=0.8)
    c.poly(star_pts(128, 128, 56, 4, 0.3), "white", r=2, w=4, shade=False)


def f_hit(c):
    c.poly(star_pts(128, 128, 120, 10, 0.55, rot=-72), "red", r=3, pivot=(108, 108))
    c.poly(star_pts(128, 128, 84, 10, 0.55, rot=-54), "gold", r=3, w=5, shade=False)
    c.poly(star_pts(128, 128, 44, 8, 0.55, rot=-90), "white", r=2, w=4, shade=False)


def f_heal(c):
    c.circle(128, 128, 118, PAL["green"][0], stroke=False, op="0.25")
    c.circle(128, 128, 88, PAL["green"][0], stroke=False, op="0.35")
    plus = [(104, 40), (152, 40), (152, 104), (216, 104), (216, 152), (152, 152), (152, 216), (104, 216), (104, 152),
            (40, 152), (40, 104), (104, 104)]
    c.poly(plus, "green", r=[14, 14, 3, 14, 14, 3, 14, 14, 3, 14, 14, 3], pivot=(90, 90), s=0.84)
    c.ellipse(118, 62, 6, 12, W, stroke=False)
    sparkle(c, 214, 44, 12)
    sparkle(c, 44, 210, 10)


FX = [
    ("fireball", f_fireball), ("icespike", f_icespike), ("lightning", f_lightning), ("earthquake", f_earthquake),
    ("poison", f_poison), ("holylight", f_holylight), ("shadow", f_shadow), ("whirlwind", f_whirlwind),
    ("meteor", f_meteor), ("thorns", f_thorns), ("arcane", f_arcane), ("bladestorm", f_bladestorm),
    ("spark", f_spark), ("hit", f_hit), ("heal", f_heal),
]


def main():
    for folder in ("skills", "fx", "backgrounds"):
        os.makedirs(os.path.join(ART, folder), exist_ok=True)
    for name, cc, draw in SKILLS:
        skill(name, cc, draw)
    for name, draw in FX:
        fx(name, draw)
    import backgrounds
    backgrounds.main()


if __name__ == "__main__":
    main()
