#!/usr/bin/env python3
"""Draws the 24 Duelhall fighters: content/art/characters/charNN_body.svg and charNN_icon.svg.

  python3 tools/art/fighters.py [charNN ...]

Body canvas 256x384, facing right, feet on y ~376.  The icon reuses the upper
body, scaled into a circle of the fighter's main colour.
"""
import os
import sys

from svgkit import PAL, INK, Pic, Frame, rpoly, smooth, polyline, eyes, mouth, n

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "art", "characters")

HX, HY, HR = 132, 94, 52  # default head centre and radius

# ---------------------------------------------------------------- common parts


def head(c, skin="skin", cx=HX, cy=HY, r=HR, ear=True):
    if ear:
        c.ball(cx - r * 0.86, cy + 8, 11, 14, skin)
    c.ball(cx, cy, r, r * 0.96, skin)


def legs(c, pants="dark2", boots="wood", wd=30, back=None, front=None, boot=True):
    back = back or [(112, 268), (102, 310), (96, 344)]
    front = front or [(150, 268), (164, 308), (170, 344)]
    c.limb(back, wd, pants)
    if boot:
        boot_at(c, back[-1][0] - 2, boots)
    c.limb(front, wd, pants)
    if boot:
        boot_at(c, front[-1][0] - 2, boots)


def boot_at(c, x, cc="wood", top=334, toe=34):
    pts = [(x - 18, top), (x + 16, top), (x + 17, 352), (x + toe, 360), (x + toe, 376), (x - 22, 376)]
    c.poly(pts, cc, r=[6, 6, 10, 10, 4, 4])


def torso(c, cc, pts=None, r=18, **kw):
    pts = pts or [(92, 142), (168, 142), (164, 258), (96, 258)]
    c.poly(pts, cc, r=r, **kw)


def belt(c, cc="wood", buckle="gold", y=238, x0=95, x1=165, h=16):
    c.poly([(x0, y), (x1, y), (x1 + 1, y + h), (x0 - 1, y + h)], cc, r=4)
    if buckle:
        c.poly([(138, y - 3), (154, y - 3), (154, y + h + 3), (138, y + h + 3)], buckle, r=3, w=4.5)


def arm(c, pts, sleeve, hand="skin", hr=15, wd=24, fist=True):
    c.limb(pts, wd, sleeve)
    if fist:
        hx, hy = pts[-1]
        c.ball(hx, hy, hr, hr * 0.92, hand)


def fist_at(c, x, y, hand="skin", r=15):
    c.ball(x, y, r, r * 0.92, hand)
    c.line([(x + r * 0.1, y - r * 0.55), (x + r * 0.25, y + r * 0.15)], w=3)


# ---------------------------------------------------------------- weapons


def sword(c, x, y, ang, length=110, wd=18, blade="steel", guard="gold", grip="wood", gw=44):
    f = Frame(x, y, ang)
    c.poly(f.pts([(-26, -5), (10, -5), (10, 5), (-26, 5)]), grip, r=3, w=5)
    c.ball(*f.p(-30), 8, c=guard, w=5)
    c.poly(f.pts([(16, -wd / 2), (length - wd, -wd / 2), (length, 0), (length - wd, wd / 2), (16, wd / 2)]),
           blade, r=[2, 3, 2, 3, 2])
    c.line(f.pts([(24, 0), (length - wd - 4, 0)]), w=3, color=col_shade(blade))
    c.poly(f.pts([(8, -gw / 2), (18, -gw / 2), (18, gw / 2), (8, gw / 2)]), guard, r=4, w=5)


def col_shade(cc):
    return PAL[cc][1] if cc in PAL else cc


# ---------------------------------------------------------------- fighters


def rookie(c, icon=False):
    """char42 - the starting hero: blue tunic, red scarf, short sword."""
    # scarf tail behind
    c.blob([(104, 146), (76, 150), (46, 170), (38, 184), (62, 182), (86, 172), (110, 164)], "red", t=0.8)
    # back arm (guard, behind torso)
    arm(c, [(102, 166), (80, 204), (94, 226)], "skin")
    legs(c, "dark2", "wood")
    torso(c, "blue")
    belt(c)
    # tunic hem
    c.poly([(94, 252), (166, 252), (172, 282), (88, 282)], "blue", r=8)
    c.line([(120, 258), (116, 280)], w=3)
    c.line([(146, 258), (150, 280)], w=3)
    # scarf
    c.poly([(98, 134), (166, 134), (170, 154), (94, 156)], "red", r=10)
    head(c)
    # hair
    hair = [(78, 114), (72, 86), (58, 72), (82, 60), (80, 36), (108, 42), (122, 16), (140, 38), (166, 24),
            (170, 48), (194, 50), (184, 70), (176, 74), (150, 64), (124, 68), (104, 80), (96, 110)]
    c.poly(hair, "wood", r=4, pivot=(110, 40))
    eyes(c, 146, 100, brow="calm")
    mouth(c, 162, 124, "grin")
    # plaster on the cheek
    c.poly([(110, 112), (126, 108), (128, 116), (112, 120)], "white", r=2, w=3.5)
    sword(c, 200, 188, -70, length=108)
    c.ball(166, 166, 18, 16, "blue")  # sleeve
    arm(c, [(164, 168), (188, 206), (200, 188)], "skin", fist=False)
    fist_at(c, 200, 188)


def staff(c, top, bottom, cc="wood", wd=12):
    c.limb([bottom, top], wd, cc)


def kite_shield(c, x, y, cc="blue", rim="steel", emblem="gold", sc=1.0):
    pts = [(x - 36 * sc, y - 56 * sc), (x + 36 * sc, y - 56 * sc), (x + 38 * sc, y + 6 * sc), (x, y + 70 * sc),
           (x - 38 * sc, y + 6 * sc)]
    c.poly(pts, rim, r=[14, 14, 24, 6, 24])
    inner = [(x - 26 * sc, y - 46 * sc), (x + 26 * sc, y - 46 * sc), (x + 28 * sc, y + 2 * sc), (x, y + 54 * sc),
             (x - 28 * sc, y + 2 * sc)]
    c.poly(inner, cc, r=[8, 8, 18, 4, 18], w=4)
    if emblem:
        c.flat([(x - 6, y - 36 * sc), (x + 6, y - 36 * sc), (x + 6, y + 36 * sc), (x - 6, y + 36 * sc)], emblem, r=2, w=4)
        c.flat([(x - 22 * sc, y - 14), (x + 22 * sc, y - 14), (x + 22 * sc, y - 2), (x - 22 * sc, y - 2)], emblem, r=2, w=4)


def round_shield(c, x, y, r=44, cc="wood", boss="steel", stripe="red"):
    c.ball(x, y, r, r, "steel")
    c.ball(x, y, r - 9, r - 9, cc, w=4)
    if stripe:
        c.path(rpoly([(x - 10, y - r + 10), (x + 10, y - r + 10), (x + 10, y + r - 10), (x - 10, y + r - 10)], 2),
               PAL[stripe][0], w=4)
    c.ball(x, y, 13, 13, boss, w=5, hl=True)


def katana(c, x, y, ang, length=140, grip=40):
    f = Frame(x, y, ang)
    c.poly(f.pts([(-grip, -6), (4, -6), (4, 6), (-grip, 6)]), "dark2", r=4, w=5)
    for u in range(-grip + 8, 0, 12):
        c.line(f.pts([(u - 4, -5), (u + 4, 5)]), w=2.5, color=PAL["white"][0])
        c.line(f.pts([(u + 4, -5), (u - 4, 5)]), w=2.5, color=PAL["white"][0])
    blade = [f.p(12, -6), f.p(length * 0.5, -8), f.p(length, -22), f.p(length - 8, -4), f.p(length * 0.5, 6),
             f.p(12, 6)]
    c.path(smooth(blade[:3], False) + "L" + " ".join(n(v) for v in blade[3]) +
           smooth(blade[3:], False).replace("M", "L", 1) + "Z", PAL["steel"][0])
    c.line([f.p(16, -1), f.p(length * 0.55, -3), f.p(length - 14, -12)], w=3, color=PAL["steel"][1])
    c.ellipse(*f.p(8), 7, 18, "gold", rot=ang, w=5)


def axe(c, x, y, ang, haft=150, cc="steel"):
    f = Frame(x, y, ang)
    c.limb([f.p(-30), f.p(haft)], 12, "wood")
    blade = [(haft - 44, 4), (haft - 10, 4), (haft + 10, 52), (haft - 30, 64), (haft - 78, 54), (haft - 46, 22)]
    c.poly(f.pts(blade), cc, r=[3, 3, 8, 16, 8, 8])
    c.line(f.pts([(haft + 2, 46), (haft - 30, 56), (haft - 66, 50)]), w=3, color=PAL[cc][1])
    c.poly(f.pts([(haft - 48, -8), (haft - 6, -8), (haft - 6, 8), (haft - 48, 8)]), "wood", r=3, w=5)


def knight(c, icon=False):
    """char01 - steel knight: blue cape, kite shield, longsword."""
    c.blob([(100, 146), (164, 146), (140, 210), (92, 292), (44, 312), (52, 232), (80, 168)], "blue", t=0.9)
    legs(c, "steel", "steel")
    torso(c, "steel")
    c.poly([(112, 150), (150, 150), (154, 262), (146, 294), (131, 304), (116, 294), (108, 262)], "blue", r=6)
    c.circle(131, 196, 10, PAL["gold"][0], w=4)
    belt(c, "wood", None, y=236)
    c.ball(102, 162, 22, 20, "steel")
    # helmet with an open face
    c.blob([(110, 44), (96, 22), (72, 8), (52, 16), (48, 40), (64, 56)], "blue", t=0.9, pivot=(60, 20))
    c.ball(HX, HY, 56, 55, "steel", hl=True)
    c.poly([(128, 76), (182, 72), (184, 134), (138, 136)], "skin", r=[14, 10, 14, 14], w=5)
    c.line([(122, 44), (116, 140)], w=3)
    eyes(c, 148, 100, gap=22, brow="angry")
    mouth(c, 162, 124, "flat", 12)
    kite_shield(c, 74, 226, "blue")
    sword(c, 204, 190, -74, length=122, wd=20)
    c.ball(168, 164, 22, 20, "steel")
    arm(c, [(166, 170), (190, 210), (204, 190)], "steel", fist=False)
    fist_at(c, 204, 190, "steel", 16)


def mage(c, icon=False):
    """char02 - purple-hat mage with an orb staff."""
    boot_at(c, 96, "wood", top=350, toe=30)
    boot_at(c, 166, "wood", top=350, toe=30)
    arm(c, [(104, 168), (76, 196), (62, 176)], "purple", hand="skin", wd=28)
    c.ball(58, 150, 12, 12, "blue", hl=True)
    c.circle(58, 150, 22, "none", w=3)
    c.poly([(94, 140), (166, 140), (186, 348), (174, 362), (86, 362), (74, 348)], "purple", r=18)
    c.poly([(122, 150), (142, 150), (150, 362), (116, 362)], "gold", r=4, w=4)
    c.poly([(92, 232), (170, 232), (172, 250), (90, 250)], "gold", r=4)
    head(c)
    c.blob([(80, 100), (78, 70), (118, 58), (170, 60), (186, 80), (160, 74), (120, 80), (96, 112)], "wood", t=0.8)
    eyes(c, 148, 102, brow="calm")
    mouth(c, 162, 126, "grin", 12)
    c.poly([(86, 56), (172, 48), (134, 20), (98, 10), (60, 28), (82, 32)], "purple", r=[4, 4, 12, 8, 4, 10],
           pivot=(90, 20))
    c.ellipse(128, 56, 76, 14, PAL["purple"][1], rot=-6)
    c.ellipse(126, 53, 70, 10, PAL["purple"][0], stroke=False, rot=-6)
    c.poly([(90, 44), (168, 36), (170, 50), (88, 56)], "gold", r=3, w=5)
    staff(c, (196, 88), (214, 356))
    c.ball(194, 70, 20, 20, "blue", hl=True)
    c.path(polyline([(176, 80), (176, 98), (194, 104), (212, 98), (212, 80)]), "none", 5)
    arm(c, [(160, 166), (184, 206), (202, 218)], "purple", wd=28)


def archer(c, icon=False):
    """char03 - teal archer with a longbow."""
    c.blob([(96, 64), (62, 74), (38, 116), (40, 160), (58, 142), (76, 112), (100, 92)], "gold", t=0.9)
    c.poly([(58, 150), (84, 134), (118, 232), (94, 248)], "wood", r=6)
    for fx in (56, 68, 80):
        c.poly([(fx - 6, 132 - (fx - 56) * 0.5), (fx + 6, 128 - (fx - 56) * 0.5), (fx + 8, 150 - (fx - 56) * 0.6),
                (fx - 2, 154 - (fx - 56) * 0.6)], "red", r=3, w=4)
    legs(c, "dark2", "wood")
    torso(c, "teal")
    c.poly([(94, 250), (166, 250), (176, 290), (84, 290)], "teal", r=8)
    belt(c, "wood", "gold", y=236)
    c.line([(100, 146), (156, 238)], w=8)
    c.line([(100, 146), (156, 238)], w=4, color=PAL["wood"][0])
    head(c)
    c.blob([(78, 108), (74, 70), (104, 44), (148, 38), (184, 58), (188, 84), (164, 70), (130, 66), (104, 78),
            (94, 112)], "gold", t=0.8)
    c.poly([(82, 72), (180, 54), (184, 64), (84, 82)], "green", r=4, w=4)
    eyes(c, 148, 102, brow="calm")
    mouth(c, 162, 126, "flat", 10)
    # bow (in the front hand) and arrow
    bow = [(194, 94), (218, 124), (224, 174), (218, 224), (194, 254)]
    c.curve(bow, w=19, color="#1d1b2a")
    c.curve(bow, w=8, color=PAL["wood"][0])
    c.line([(194, 94), (150, 174), (194, 254)], w=2.5, color=PAL["white"][1])
    c.line([(136, 174), (236, 174)], w=9)
    c.line([(136, 174), (236, 174)], w=4, color=PAL["wood"][0])
    c.poly([(232, 165), (248, 174), (232, 183)], "steel", r=2, w=4)
    c.poly([(128, 166), (144, 168), (144, 180), (128, 182), (134, 174)], "red", r=2, w=4)
    arm(c, [(162, 168), (192, 176), (222, 174)], "skin")
    c.limb([(192, 176), (206, 175)], 16, "wood")
    arm(c, [(106, 168), (126, 196), (152, 176)], "skin")


def samurai(c, icon=False):
    """char04 - red-armoured samurai with a katana."""
    c.poly([(70, 150), (106, 152), (108, 204), (66, 200)], "red", r=6)
    for y in (168, 184):
        c.line([(70, y), (106, y + 2)], w=3, color=PAL["gold"][0])
    boot_at(c, 88, "white", top=346, toe=30)
    boot_at(c, 178, "white", top=346, toe=30)
    c.poly([(96, 248), (164, 248), (204, 352), (160, 358), (132, 300), (114, 358), (62, 352)], "night",
           r=[10, 10, 6, 6, 10, 6, 6])
    torso(c, "red")
    for y in (176, 198, 220):
        c.line([(96, y), (164, y)], w=3.5, color=PAL["gold"][0])
    belt(c, "dark2", None, y=236)
    # helmet neck guard behind the head
    c.poly([(74, 84), (118, 70), (122, 146), (66, 136), (58, 110)], "dark2", r=8)
    c.line([(66, 112), (120, 108)], w=3)
    head(c, ear=False)
    c.blob([(76, 92), (80, 54), (120, 36), (166, 42), (190, 74), (186, 84), (140, 74), (100, 80)], "dark2", t=0.9)
    c.poly([(98, 70), (180, 60), (198, 78), (104, 86)], "dark2", r=6)
    c.poly([(140, 58), (160, 48), (166, 62), (150, 70)], "gold", r=3, w=4)
    c.path("M148 56Q124 30 134 4Q150 30 160 54Z", PAL["gold"][0], w=5)
    c.path("M156 54Q176 24 206 18Q188 42 164 62Z", PAL["gold"][0], w=5)
    eyes(c, 148, 102, brow="angry")
    c.path("M150 120Q160 114 174 120", "none", 5)
    mouth(c, 162, 130, "flat", 10)
    katana(c, 192, 206, -70, length=138)
    arm(c, [(108, 168), (140, 210), (180, 232)], "red", hand="skin")
    arm(c, [(162, 168), (184, 204), (192, 206)], "red", hand="skin", fist=False)
    fist_at(c, 192, 206)
    c.poly([(150, 148), (188, 150), (194, 200), (152, 196)], "red", r=6)
    for y in (166, 182):
        c.line([(152, y), (190, y + 2)], w=3, color=PAL["gold"][0])


def viking(c, icon=False):
    """char05 - orange-bearded viking with a bearded axe and round shield."""
    legs(c, "wood", "fur", wd=34)
    torso(c, "night", pts=[(84, 146), (176, 146), (172, 262), (88, 262)])
    belt(c, "wood", "steel", y=238, x0=88, x1=172)
    c.blob([(78, 150), (100, 126), (160, 124), (186, 146), (178, 176), (130, 168), (84, 178)], "fur", t=0.9)
    head(c)
    # helmet with horns
    c.path("M86 66Q56 56 50 16Q78 34 96 48Z", PAL["white"][0], w=5)
    c.path("M170 60Q196 44 196 6Q212 40 180 76Z", PAL["white"][0], w=5)
    c.blob([(80, 86), (84, 52), (130, 34), (176, 48), (186, 84), (132, 74)], "steel", t=0.9)
    c.line([(96, 80), (170, 74)], w=3)
    c.poly([(154, 72), (164, 72), (164, 112), (154, 112)], "steel", r=3, w=5)
    eyes(c, 142, 100, gap=28, brow="angry")
    # beard with braids
    c.blob([(98, 110), (186, 108), (182, 150), (160, 196), (132, 210), (110, 176), (96, 140)], "orange", t=0.9)
    c.path("M148 128Q164 120 178 128", PAL["orange"][1], w=4)
    mouth(c, 162, 138, "flat", 12)
    for bx in (128, 158):
        c.ball(bx, 206, 7, 7, "steel", w=4)
        c.limb([(bx, 214), (bx - 2, 232)], 8, "orange")
    round_shield(c, 70, 226, 46)
    axe(c, 200, 198, -102, haft=142)
    arm(c, [(166, 170), (190, 214), (200, 198)], "skin", fist=False)
    c.limb([(176, 196), (190, 212)], 20, "wood")
    fist_at(c, 200, 198)


def shuriken(c, x, y, r=18, rot=0):
    import math
    pts = []
    for i in range(8):
        a = math.radians(rot + i * 45)
        rr = r if i % 2 == 0 else r * 0.36
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    c.poly(pts, "steel", r=[2, 1] * 4, w=5)
    c.circle(x, y, r * 0.16, INK, stroke=False)


def ninja(c, icon=False):
    """char06 - ninja in indigo with a red headband and shuriken."""
    c.limb([(66, 92), (150, 236)], 14, "dark")
    c.ellipse(72, 104, 7, 16, "gold", rot=-60, w=5)
    c.limb([(50, 64), (70, 100)], 12, "dark2")
    c.blob([(90, 70), (54, 62), (24, 80), (30, 92), (56, 84), (84, 84)], "red", t=0.8)
    c.blob([(88, 80), (58, 96), (36, 130), (52, 128), (70, 104), (92, 92)], "red", t=0.8)
    arm(c, [(104, 168), (84, 204), (110, 216)], "dark2", hand="skin")
    legs(c, "dark2", "dark", wd=30, back=[(112, 268), (90, 308), (80, 344)], front=[(150, 268), (178, 300), (184, 344)])
    torso(c, "dark2")
    c.line([(104, 150), (134, 200), (160, 150)], w=3)
    c.poly([(94, 232), (166, 232), (168, 252), (92, 252)], "red", r=4)
    c.poly([(88, 238), (104, 236), (94, 276), (80, 272)], "red", r=4, w=5)
    head(c, "dark2", ear=False)
    c.poly([(112, 82), (186, 76), (188, 112), (116, 116)], "skin", r=[10, 12, 12, 10], w=5)
    c.poly([(84, 66), (178, 56), (184, 74), (86, 86)], "red", r=6)
    eyes(c, 146, 98, gap=24, ry=7, brow="angry")
    c.line([(128, 134), (176, 126)], w=3, color=PAL["dark2"][1])
    shuriken(c, 226, 120, 17, rot=20)
    for dy in (-12, 0, 12):
        c.line([(196, 112 + dy * 0.6 + 10), (206, 112 + dy * 0.6 + 8)], w=3, op="0.6")
    arm(c, [(162, 168), (186, 204), (204, 178)], "dark2", hand="skin", fist=False)
    shuriken(c, 210, 164, 20, rot=10)
    fist_at(c, 204, 180)
    for y in (196, 206):
        c.line([(180, y + 2), (194, y - 6)], w=3, color=PAL["white"][0])


def cutlass(c, x, y, ang, length=108):
    f = Frame(x, y, ang)
    c.poly(f.pts([(-24, -5), (8, -5), (8, 5), (-24, 5)]), "wood", r=3, w=5)
    blade = smooth([f.p(12, 8), f.p(length * 0.6, 16), f.p(length, -12)], False)
    d = "M" + " ".join(n(v) for v in f.p(12, -7)) + "L" + " ".join(n(v) for v in f.p(length - 10, -12)) + \
        "L" + " ".join(n(v) for v in f.p(length, -12)) + "C" + \
        " ".join(n(v) for v in f.p(length * 0.86, 8)) + " " + " ".join(n(v) for v in f.p(length * 0.5, 18)) + \
        " " + " ".join(n(v) for v in f.p(12, 8)) + "Z"
    c.path(d, PAL["steel"][0])
    c.line([f.p(18, 2), f.p(length * 0.6, 4), f.p(length * 0.9, -6)], w=3, color=PAL["steel"][1])
    c.path(smooth([f.p(12, 12), f.p(-4, 26), f.p(-26, 12)], False), "none", 14)
    c.path(smooth([f.p(12, 12), f.p(-4, 26), f.p(-26, 12)], False), "none", 0,
           extra='stroke="%s" stroke-width="%s"' % (PAL["gold"][0], c.swv(6)))
    c.poly(f.pts([(6, -16), (14, -16), (14, 16), (6, 16)]), "gold", r=3, w=5)


def pirate(c, icon=False):
    """char07 - pirate captain in a pink coat, cutlass and hook."""
    c.blob([(98, 70), (70, 90), (62, 130), (76, 156), (100, 136)], "dark", t=0.9)
    c.limb([(102, 166), (70, 198), (58, 222)], 26, "pink")
    c.poly([(44, 220), (70, 222), (68, 236), (42, 234)], "white", r=4, w=5)
    c.path("M56 236L56 256Q56 272 40 270Q30 268 32 256", "none", 14)
    c.path("M56 236L56 256Q56 272 40 270Q30 268 32 256", "none", 0,
           extra='stroke="%s" stroke-width="%s"' % (PAL["steel"][0], c.swv(6)))
    legs(c, "dark2", "dark", boot=False)
    for x in (94, 168):
        c.poly([(x - 20, 304), (x + 18, 304), (x + 18, 352), (x + 34, 360), (x + 34, 376), (x - 24, 376)], "dark",
               r=[6, 6, 10, 10, 4, 4])
        c.poly([(x - 24, 298), (x + 22, 298), (x + 22, 314), (x - 24, 314)], "dark2", r=4, w=5)
    c.poly([(90, 140), (170, 140), (182, 300), (152, 308), (132, 262), (108, 308), (78, 300)], "pink",
           r=[18, 18, 8, 6, 4, 6, 8])
    c.poly([(116, 142), (148, 142), (144, 236), (120, 236)], "white", r=6, w=5)
    for y in (160, 182, 204):
        c.path(smooth([(118, y), (132, y + 10), (146, y)], False), "none", 3)
    c.poly([(96, 226), (166, 226), (168, 246), (94, 246)], "red", r=4)
    for y in (170, 200):
        c.circle(108, y, 5, PAL["gold"][0], w=3.5)
        c.circle(158, y, 5, PAL["gold"][0], w=3.5)
    head(c)
    eyes(c, 146, 102, gap=24, brow="angry")
    c.line([(90, 80), (176, 88)], w=4)
    c.ellipse(171, 100, 10, 11, INK, stroke=False)
    c.path("M138 124Q150 116 160 122Q170 116 182 122Q188 112 192 118", "none", 5)
    c.blob([(150, 130), (168, 128), (162, 146), (154, 146)], "dark", t=0.8, w=4)
    c.path("M176 48Q190 22 184 6Q200 24 192 50Z", PAL["white"][0], w=5)
    c.poly([(58, 70), (88, 36), (132, 22), (178, 30), (208, 58), (172, 62), (130, 54), (90, 70)], "dark",
           r=[6, 16, 16, 16, 6, 10, 12, 10], pivot=(90, 30))
    c.path(smooth([(60, 70), (90, 68), (130, 52), (172, 60), (206, 58)], False), "none", 5,
           extra='stroke-opacity="1"')
    c.path(smooth([(60, 70), (90, 68), (130, 52), (172, 60), (206, 58)], False), "none", 0,
           extra='stroke="%s" stroke-width="%s"' % (PAL["gold"][0], c.swv(4)))
    cutlass(c, 200, 200, -58, length=104)
    arm(c, [(164, 166), (186, 206), (200, 200)], "pink", fist=False, wd=26)
    c.poly([(178, 200), (192, 188), (202, 204), (188, 214)], "white", r=4, w=5)
    fist_at(c, 202, 200)


def monk(c, icon=False):
    """char08 - bald monk in gold and orange, fighting with his fists."""
    legs(c, "orange", "skind", wd=36, boot=False, back=[(110, 268), (94, 308), (86, 346)],
         front=[(152, 268), (172, 304), (178, 346)])
    for x in (84, 176):
        c.poly([(x - 16, 340), (x + 14, 340), (x + 18, 356), (x + 32, 362), (x + 32, 376), (x - 20, 376)], "skind",
               r=[6, 6, 10, 10, 4, 4])
        c.poly([(x - 20, 330), (x + 18, 330), (x + 18, 344), (x - 20, 344)], "white", r=4, w=5)
    torso(c, "gold", pts=[(90, 146), (170, 146), (166, 256), (94, 256)])
    c.line([(110, 146), (146, 226)], w=3)
    c.line([(152, 146), (130, 200)], w=3)
    c.poly([(92, 226), (168, 226), (170, 248), (90, 248)], "orange", r=4)
    c.poly([(96, 238), (112, 240), (108, 290), (90, 286)], "orange", r=4, w=5)
    head(c, "skind")
    c.ellipse(112, 66, 12, 7, PAL["white"][0], stroke=False, rot=-30, op="0.6")
    eyes(c, 148, 100, gap=24, brow="angry")
    mouth(c, 162, 124, "flat", 12)
    for i, (bx, by) in enumerate([(96, 146), (106, 158), (118, 166), (132, 170), (146, 168), (158, 160), (168, 150)]):
        c.ball(bx, by, 8 if i != 3 else 11, None, "wood" if i != 3 else "red", w=4)
    arm(c, [(102, 168), (110, 216), (140, 212)], "skind", hand="skind", wd=28, fist=False)
    c.poly([(118, 206), (130, 202), (134, 220), (122, 224)], "white", r=4, w=5)
    fist_at(c, 144, 210, "skind", 18)
    arm(c, [(160, 170), (194, 180), (222, 170)], "skind", hand="skind", wd=28, fist=False)
    c.poly([(196, 168), (208, 166), (210, 186), (198, 188)], "white", r=4, w=5)
    fist_at(c, 224, 172, "skind", 20)
    for y in (150, 172, 194):
        c.line([(246, y), (240, y)], w=4, op="0.5")


def necromancer(c, icon=False):
    """char09 - hooded necromancer with a skull staff and green soulfire."""
    arm(c, [(104, 168), (80, 200), (62, 186)], "dark2", hand="white", wd=26, fist=False)
    c.ball(60, 184, 12, 11, "white")
    c.flatblob([(60, 166), (44, 150), (52, 126), (62, 110), (70, 130), (80, 142), (74, 164)], "lime", w=5)
    c.flatblob([(60, 160), (52, 146), (60, 130), (68, 146)], "#fbf7ef", w=0)
    hem = [(94, 140), (166, 140), (186, 340), (178, 366), (160, 352), (144, 368), (128, 352), (110, 368), (94, 352),
           (76, 366), (70, 340)]
    c.poly(hem, "dark2", r=[18, 18, 6, 3, 3, 3, 3, 3, 3, 3, 6])
    c.poly([(118, 150), (144, 150), (150, 350), (112, 350)], "purple", r=4, w=5)
    c.poly([(92, 226), (168, 226), (170, 242), (90, 242)], "dark", r=4)
    c.ball(130, 234, 9, 9, "lime", w=4)
    # hood
    c.poly([(78, 120), (76, 62), (96, 36), (140, 30), (178, 46), (192, 84), (188, 136), (132, 150)], "dark2",
           r=[10, 20, 20, 20, 20, 20, 10, 10], pivot=(100, 50))
    c.blob([(128, 70), (176, 66), (186, 100), (174, 134), (132, 136), (120, 100)], "dark", t=0.9, w=5, shade=False)
    c.ellipse(148, 100, 7, 8, PAL["lime"][0], stroke=False)
    c.ellipse(170, 100, 6, 8, PAL["lime"][0], stroke=False)
    c.line([(140, 88), (155, 93)], w=4, color=PAL["lime"][1])
    c.line([(165, 93), (178, 88)], w=4, color=PAL["lime"][1])
    staff(c, (202, 96), (214, 360), cc="dark2")
    c.flatblob([(200, 58), (188, 42), (196, 22), (204, 12), (210, 28), (222, 34), (218, 54)], "lime", w=5)
    c.ball(204, 74, 22, 20, "white")
    c.ellipse(196, 74, 6, 7, PAL["lime"][1], stroke=False)
    c.ellipse(212, 74, 6, 7, PAL["lime"][1], stroke=False)
    c.poly([(196, 88), (214, 88), (212, 102), (198, 102)], "white", r=3, w=4)
    c.line([(205, 90), (205, 101)], w=2.5)
    arm(c, [(162, 166), (184, 206), (206, 214)], "dark2", hand="white", wd=26, fist=False)
    c.ball(208, 214, 13, 12, "white")


def hammer(c, x, y, ang, haft=112, head=(42, 64), cc="steel", band="gold", pole="white"):
    f = Frame(x, y, ang)
    c.limb([f.p(-70), f.p(haft)], 12, pole)
    c.ball(*f.p(-74), 9, c="gold", w=5)
    hu, hv = head
    c.poly(f.pts([(haft - hu / 2, -hv / 2), (haft + hu / 2, -hv / 2), (haft + hu / 2, hv / 2),
                  (haft - hu / 2, hv / 2)]), cc, r=8)
    for v in (-hv / 2 + 12, hv / 2 - 12):
        c.line([f.p(haft - hu / 2 + 2, v), f.p(haft + hu / 2 - 2, v)], w=7, color=INK)
        c.line([f.p(haft - hu / 2 + 3, v), f.p(haft + hu / 2 - 3, v)], w=3.5, color=PAL[band][0])


def sun(c, x, y, r, cc="gold", rays=8):
    import math
    pts = []
    for i in range(rays * 2):
        a = math.radians(i * 180 / rays - 90)
        rr = r if i % 2 == 0 else r * 0.6
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    c.poly(pts, cc, r=2, w=4)


def paladin(c, icon=False):
    """char10 - paladin in white and gold with a war hammer."""
    c.blob([(100, 146), (160, 146), (132, 220), (96, 300), (50, 318), (58, 230), (80, 170)], "red", t=0.9)
    arm(c, [(102, 168), (86, 208), (100, 232)], "white", hand="gold", wd=26)
    legs(c, "white", "gold")
    torso(c, "white")
    sun(c, 130, 190, 24)
    c.ball(130, 190, 9, 9, "white", w=4)
    belt(c, "gold", None, y=236)
    c.poly([(96, 250), (164, 250), (172, 286), (88, 286)], "white", r=8)
    c.ball(100, 162, 24, 20, "gold", hl=True)
    head(c, ear=False)
    # winged helmet
    c.path("M86 74Q52 58 40 30Q64 40 74 38Q60 24 62 12Q84 30 100 58Z", PAL["white"][0], w=5)
    c.blob([(80, 100), (80, 56), (130, 36), (178, 50), (188, 84), (150, 72), (110, 78), (96, 112)], "gold", t=0.9,
           pivot=(100, 50))
    c.ball(128, 48, 8, 8, "white", w=4)
    c.blob([(78, 96), (76, 126), (96, 150), (104, 118)], "gold", t=0.9, w=5)
    eyes(c, 148, 104, brow="calm")
    mouth(c, 162, 128, "grin", 12)
    hammer(c, 200, 214, -86, haft=112, head=(46, 68), pole="wood")
    c.ball(166, 164, 24, 20, "gold", hl=True)
    arm(c, [(166, 172), (188, 210), (200, 214)], "white", fist=False, wd=26)
    fist_at(c, 200, 214, "gold", 16)


def crossbow(c, x, y, stock=(140, 234)):
    c.poly([(stock[0], y - 6), (stock[1], y - 8), (stock[1], y + 6), (stock[0] + 26, y + 8), (stock[0] + 10, y + 22),
            (stock[0], y + 18)], "wood", r=4)
    bx = stock[1] - 14
    arc = [(bx - 20, y - 62), (bx + 2, y - 30), (bx + 6, y), (bx + 2, y + 30), (bx - 20, y + 62)]
    c.curve(arc, w=20, color=INK)
    c.curve(arc, w=8, color=PAL["steel"][0])
    c.line([(bx - 20, y - 62), (stock[0] + 40, y - 4), (bx - 20, y + 62)], w=2.5, color=PAL["white"][1])
    c.line([(stock[0] + 34, y - 12), (stock[1] + 4, y - 12)], w=8)
    c.line([(stock[0] + 34, y - 12), (stock[1] + 4, y - 12)], w=3.5, color=PAL["wood"][0])
    c.poly([(stock[1], y - 19), (stock[1] + 14, y - 12), (stock[1], y - 5)], "steel", r=2, w=4)


def ranger(c, icon=False):
    """char11 - ranger in a wolf-pelt hood with a crossbow."""
    c.blob([(98, 140), (156, 140), (120, 220), (86, 310), (46, 318), (50, 240), (74, 170)], "green", t=0.9)
    legs(c, "dark2", "wood")
    torso(c, "wood")
    c.line([(96, 206), (164, 206)], w=3)
    belt(c, "dark", "steel", y=236)
    c.poly([(94, 250), (166, 250), (172, 284), (88, 284)], "wood", r=8)
    c.blob([(70, 90), (84, 52), (130, 38), (166, 50), (150, 120), (110, 160), (72, 156), (64, 122)], "fur", t=0.9)
    head(c, ear=False)
    eyes(c, 148, 106, brow="angry")
    c.line([(116, 96), (128, 124)], w=3, color=PAL["red"][1])
    mouth(c, 164, 130, "flat", 12)
    # wolf head on top of the hood
    c.poly([(92, 58), (96, 18), (122, 42)], "fur", r=4, w=5)
    c.poly([(128, 44), (146, 8), (158, 44)], "fur", r=4, w=5)
    c.poly([(80, 76), (100, 42), (150, 34), (194, 58), (206, 74), (180, 82), (124, 76), (96, 90)], "fur",
           r=[10, 16, 16, 12, 6, 6, 10, 10])
    c.ball(206, 70, 8, 7, "dark", w=4)
    c.ellipse(150, 52, 5, 4, INK, stroke=False)
    for tx in (150, 166, 182):
        c.poly([(tx - 6, 78), (tx + 6, 79), (tx, 92)], "white", r=1, w=3)
    c.ball(100, 160, 12, 12, "steel", w=5)
    arm(c, [(106, 168), (124, 206), (150, 206)], "wood", fist=False)
    arm(c, [(160, 168), (182, 208), (198, 206)], "wood", fist=False)
    crossbow(c, 150, 192, stock=(132, 236))
    fist_at(c, 150, 204)
    fist_at(c, 198, 204)


def trident(c, x, y, ang, up=96, down=110):
    f = Frame(x, y, ang)
    c.limb([f.p(-down), f.p(up - 20)], 13, "wood")
    c.poly(f.pts([(up - 28, -26), (up - 12, -26), (up - 12, 26), (up - 28, 26)]), "steel", r=5, w=5)
    for v in (-20, 0, 20):
        ln = 44 if v == 0 else 32
        c.poly(f.pts([(up - 16, v - 6), (up + ln - 14, v - 6), (up + ln, v), (up + ln - 14, v + 6), (up - 16, v + 6)]),
               "steel", r=[1, 1, 1, 1, 1], w=5)


def gladiator(c, icon=False):
    """char12 - gladiator with a bronze crested helmet, trident and buckler."""
    legs(c, "skin", "bronze", boot=False)
    for x in (94, 168):
        c.poly([(x - 18, 306), (x + 16, 306), (x + 16, 352), (x + 32, 360), (x + 32, 376), (x - 22, 376)], "bronze",
               r=[8, 8, 10, 10, 4, 4])
    torso(c, "skin", pts=[(88, 144), (172, 144), (166, 252), (96, 252)])
    c.path("M112 190Q128 200 146 190", "none", 3)
    c.path("M128 160L128 180", "none", 3)
    c.line([(98, 150), (166, 232)], w=16)
    c.line([(98, 150), (166, 232)], w=8, color=PAL["wood"][0])
    c.poly([(94, 236), (166, 236), (176, 292), (84, 292)], "red", r=6)
    for x in (106, 122, 138, 154):
        c.line([(x, 250), (x + (x - 130) * 0.14, 292)], w=3)
    belt(c, "wood", "bronze", y=230)
    head(c, ear=False)
    c.path("M74 60Q92 10 150 16Q184 24 188 52L170 58Q150 30 110 40Q88 52 82 74Z", PAL["red"][0], w=6)
    c.line([(98, 36), (104, 52)], w=3)
    c.line([(122, 26), (122, 44)], w=3)
    c.line([(150, 24), (144, 42)], w=3)
    c.blob([(78, 110), (78, 62), (130, 44), (178, 58), (192, 82), (146, 76), (108, 84), (102, 120)], "bronze", t=0.9,
           pivot=(100, 56))
    c.poly([(84, 90), (110, 84), (118, 140), (90, 136)], "bronze", r=8)
    eyes(c, 148, 104, brow="angry")
    mouth(c, 164, 128, "grin", 12)
    c.ball(74, 214, 32, 32, "bronze")
    c.ball(74, 214, 10, 10, "gold", w=4, hl=True)
    trident(c, 188, 214, -72, up=88, down=104)
    arm(c, [(164, 168), (184, 210), (188, 214)], "skin", fist=False, wd=26)
    for i in range(3):
        c.poly([(160 + i * 8, 156 + i * 16), (186 + i * 8, 168 + i * 16), (178 + i * 8, 186 + i * 16),
                (154 + i * 8, 176 + i * 16)], "steel", r=5, w=5)
    fist_at(c, 188, 214)


def druid(c, icon=False):
    """char13 - old druid with antlers, a leaf mantle and a living staff."""
    boot_at(c, 96, "skin", top=352, toe=28)
    boot_at(c, 166, "skin", top=352, toe=28)
    arm(c, [(104, 168), (78, 204), (70, 226)], "green", hand="skin", wd=28)
    c.poly([(94, 140), (166, 140), (184, 350), (172, 362), (88, 362), (76, 350)], "wood", r=18)
    c.poly([(92, 232), (170, 232), (172, 248), (90, 248)], "green", r=4)
    for lx, ly, rot in ((82, 150, -30), (104, 168, -10), (130, 174, 0), (156, 168, 10), (178, 150, 30)):
        c.ellipse(lx, ly, 20, 12, PAL["green"][0], rot=rot + 90 if False else rot, w=5)
    c.blob([(72, 100), (80, 52), (130, 34), (178, 48), (192, 90), (182, 130), (84, 136)], "green", t=0.9)
    # antlers
    for path in ("M92 56Q78 32 62 20M76 36Q60 38 50 32M84 42Q84 24 92 14",
                 "M164 50Q176 24 196 14M178 30Q194 32 206 28M170 38Q164 22 170 12"):
        c.path(path, "none", 14)
        c.path(path, "none", 0, extra='stroke="%s" stroke-width="%s"' % (PAL["wood"][0], c.swv(7)))
    head(c, ear=False, r=48, cy=98)
    eyes(c, 148, 100, ry=7, brow=None)
    c.path("M136 84Q148 76 158 86M164 86Q176 78 186 86", "none", 6)
    c.path("M136 84Q148 76 158 86M164 86Q176 78 186 86", "none", 0,
           extra='stroke="%s" stroke-width="%s"' % (PAL["white"][0], c.swv(4)))
    c.blob([(110, 116), (184, 114), (180, 160), (160, 214), (146, 240), (130, 196), (112, 150)], "white", t=0.9)
    c.path("M146 122Q160 114 176 122", PAL["white"][1], w=4)
    c.path("M148 148Q156 140 164 148", "none", 3)
    # staff with a curl and leaves
    c.path("M214 360L204 110Q200 70 222 66Q244 66 240 92Q236 110 218 104", "none", 20)
    c.path("M214 360L204 110Q200 70 222 66Q244 66 240 92Q236 110 218 104", "none", 0,
           extra='stroke="%s" stroke-width="%s"' % (PAL["wood"][0], c.swv(9)))
    c.ball(222, 86, 9, 9, "lime", w=4, hl=True)
    c.ellipse(192, 128, 14, 8, PAL["green"][0], rot=30, w=4)
    c.ellipse(236, 132, 14, 8, PAL["green"][0], rot=-40, w=4)
    arm(c, [(160, 166), (184, 206), (206, 214)], "green", wd=28)


def cyborg(c, icon=False):
    """char14 - cyborg with a steel half-face and an arm cannon."""
    arm(c, [(104, 168), (84, 206), (104, 224)], "teal", hand="steel")
    legs(c, "teal", "steel")
    for y in (296, 312):
        c.line([(154 + (y - 296) * 0.3, y), (176 + (y - 296) * 0.3, y - 4)], w=3)
    torso(c, "dark2")
    c.poly([(104, 150), (158, 150), (162, 204), (132, 216), (100, 204)], "steel", r=8)
    c.ball(131, 180, 10, 10, "teal", w=4, hl=True)
    belt(c, "dark", "teal", y=236)
    head(c)
    c.poly([(80, 78), (92, 46), (112, 40), (150, 30), (172, 36), (188, 60), (150, 54), (110, 66), (92, 96)], "teal",
           r=[6, 4, 2, 4, 2, 6, 10, 10, 6], pivot=(110, 40))
    c.poly([(156, 70), (188, 70), (188, 132), (160, 134), (150, 104)], "steel", r=[8, 12, 12, 8, 8])
    c.line([(156, 118), (186, 118)], w=3)
    eyes(c, 142, 102, gap=0, brow="angry")
    c.ellipse(170, 100, 8, 8, INK, stroke=False)
    c.ellipse(170, 100, 5, 5, PAL["red"][0], stroke=False)
    c.circle(168, 98, 1.6, "#fbf7ef", stroke=False)
    mouth(c, 150, 126, "flat", 10)
    c.ball(164, 166, 20, 18, "steel", hl=True)
    c.limb([(164, 170), (184, 204)], 24, "teal")
    c.poly([(174, 186), (222, 178), (226, 212), (178, 222)], "steel", r=8)
    c.line([(194, 186), (198, 216)], w=3)
    c.poly([(220, 180), (236, 178), (238, 212), (224, 214)], "dark2", r=5)
    c.ellipse(238, 195, 6, 14, PAL["teal"][0], w=4)


def claw(c, x, y, ang, cc="steel"):
    f = Frame(x, y, ang)
    c.ball(x, y, 17, 17, cc)
    c.poly(f.pts([(6, -18), (34, -24), (46, -10), (38, -6), (28, -12), (10, -6)]), cc, r=5, w=5)
    c.poly(f.pts([(6, 18), (34, 24), (46, 10), (38, 6), (28, 12), (10, 6)]), cc, r=5, w=5)


def robot(c, icon=False):
    """char15 - orange robot with claw hands and an antenna."""
    c.limb([(102, 168), (82, 206), (92, 226)], 18, "steel")
    claw(c, 94, 232, 60)
    for x, hip in ((98, 112), (170, 150)):
        c.limb([(hip, 260), (x, 340)], 20, "steel")
        c.line([(x + (hip - x) * 0.5 - 12, 300), (x + (hip - x) * 0.5 + 12, 300)], w=3)
        c.poly([(x - 26, 336), (x + 28, 336), (x + 34, 376), (x - 30, 376)], "orange", r=8)
    c.poly([(86, 148), (174, 148), (170, 262), (90, 262)], "orange", r=12)
    c.poly([(104, 164), (156, 164), (156, 226), (104, 226)], "steel", r=6)
    c.ball(130, 190, 14, 14, "gold", w=4, hl=True)
    for i, cc in enumerate(("red", "green", "teal")):
        c.circle(114 + i * 16, 214, 4.5, PAL[cc][0], w=3)
    c.line([(96, 242), (164, 242)], w=3)
    c.limb([(130, 150), (130, 128)], 22, "steel")
    c.line([(128, 44), (122, 18)], w=9)
    c.line([(128, 44), (122, 18)], w=4, color=PAL["steel"][0])
    c.ball(122, 14, 9, 9, "red", w=5, hl=True)
    c.ball(86, 92, 10, 16, "steel", w=5)
    c.poly([(90, 46), (176, 42), (182, 134), (92, 138)], "orange", r=16)
    c.poly([(106, 66), (176, 62), (178, 112), (108, 116)], "dark", r=10, w=5)
    c.poly([(132, 80), (148, 79), (148, 98), (132, 99)], "teal", r=4, w=0)
    c.poly([(158, 78), (170, 78), (170, 97), (158, 98)], "teal", r=4, w=0)
    c.line([(136, 124), (172, 122)], w=3)
    for x in (146, 158):
        c.line([(x, 118), (x, 128)], w=3)
    c.limb([(162, 168), (186, 206), (198, 202)], 18, "steel")
    c.ball(162, 164, 18, 16, "orange")
    claw(c, 206, 200, -20)


def yeti(c, icon=False):
    """char16 - yeti with white fur, a blue face and an icicle club."""
    fur = "white"
    c.limb([(102, 170), (74, 222), (80, 256)], 40, fur)
    c.ball(80, 262, 22, 20, "ice")
    c.limb([(110, 280), (100, 340)], 42, fur)
    c.limb([(156, 280), (166, 340)], 42, fur)
    for x in (96, 170):
        c.blob([(x - 30, 374), (x - 26, 344), (x + 10, 336), (x + 36, 350), (x + 38, 374)], "white", t=0.8)
        for tx in (x + 12, x + 26):
            c.line([(tx, 362), (tx, 374)], w=3)
    body = [(80, 150), (100, 132), (130, 126), (164, 132), (184, 150), (190, 200), (186, 250), (176, 298),
            (150, 306), (128, 296), (104, 306), (80, 298), (70, 250), (68, 200)]
    c.blob(body, fur, t=0.9)
    c.blob([(104, 190), (156, 190), (162, 250), (130, 270), (98, 250)], "ice", t=0.9, w=4)
    for y in (212, 236):
        c.path("M%d %dQ130 %d %d %d" % (110, y, y + 8, 150, y), "none", 3)
    # horns and head
    c.path("M92 70Q60 60 52 24Q80 44 100 50Z", PAL["fur"][0], w=5)
    c.path("M164 50Q180 22 208 12Q198 48 172 66Z", PAL["fur"][0], w=5)
    hd = [(80, 100), (84, 62), (104, 44), (132, 38), (160, 44), (184, 64), (190, 100), (180, 136), (150, 148),
          (110, 146), (84, 132)]
    c.blob(hd, fur, t=0.9)
    c.blob([(124, 74), (180, 70), (188, 108), (172, 138), (134, 140), (118, 108)], "ice", t=0.9, w=5)
    eyes(c, 146, 98, gap=24, brow="angry")
    c.path("M136 118Q158 130 182 116Q178 134 158 136Q140 134 136 118Z", PAL["dark"][0], w=4)
    c.poly([(144, 120), (152, 122), (148, 130)], "white", r=1, w=2.5)
    c.poly([(166, 121), (174, 119), (172, 128)], "white", r=1, w=2.5)
    # icicle club
    c.poly([(196, 214), (186, 150), (194, 92), (214, 48), (234, 82), (238, 140), (214, 214)], "ice",
           r=[4, 10, 10, 4, 10, 10, 4])
    c.line([(214, 60), (208, 120), (206, 190)], w=3, color=PAL["ice"][1])
    c.ellipse(204, 66, 3, 8, "#fbf7ef", stroke=False, rot=20)
    c.limb([(164, 170), (188, 212), (204, 220)], 40, fur)
    c.ball(206, 222, 22, 20, "ice")


def flame_pts(cx, top, bottom, half, tongues=3):
    pts = [(cx - half, bottom - 40), (cx - half * 0.9, top + 60)]
    for i in range(tongues):
        x = cx - half * 0.8 + i * (half * 1.6) / max(1, tongues - 1)
        pts.append((x, top + (24 if i % 2 else 0)))
        pts.append((x + half * 0.4, top + 44))
    pts = pts[:-1] + [(cx + half * 0.9, top + 60), (cx + half, bottom - 40), (cx, bottom)]
    return pts


def fire(c, icon=False):
    """char17 - fire elemental: a living flame holding a fireball."""
    c.limb([(104, 172), (76, 200), (60, 170)], 24, "orange", t=1.0)
    c.flatblob([(60, 176), (42, 148), (50, 118), (60, 134), (70, 112), (78, 150)], "gold", w=5)
    # flame tail down to the ground
    c.blob([(90, 250), (170, 250), (178, 300), (156, 344), (190, 372), (120, 374), (96, 350), (106, 318), (84, 290)],
           "red", t=0.9)
    c.blob([(104, 256), (156, 256), (160, 296), (140, 330), (150, 360), (122, 356), (114, 320)], "orange", t=0.9,
           w=4)
    for ex, ey, er in ((70, 330, 7), (204, 320, 6), (188, 276, 5), (56, 270, 5)):
        c.poly([(ex, ey - er * 1.8), (ex + er, ey), (ex, ey + er * 1.8), (ex - er, ey)], "gold", r=1, w=3.5)
    c.blob([(84, 140), (176, 140), (180, 200), (168, 262), (92, 262), (80, 200)], "orange", t=0.9)
    c.flatblob([(108, 170), (152, 170), (158, 216), (130, 244), (102, 216)], "gold", w=4)
    # head of flames
    hd = [(80, 120), (76, 80), (84, 40), (100, 66), (108, 18), (126, 50), (142, 6), (154, 50), (174, 24),
          (176, 62), (194, 48), (188, 100), (178, 136), (132, 150), (90, 142)]
    c.blob(hd, "red", t=0.7, pivot=(100, 40))
    c.blob([(94, 120), (92, 84), (108, 72), (118, 52), (132, 70), (146, 44), (158, 72), (176, 66), (180, 104),
            (170, 132), (130, 142), (100, 136)], "orange", t=0.8, w=4)
    c.flatblob([(112, 134), (116, 100), (140, 92), (172, 98), (176, 126), (150, 140)], "gold", w=0)
    eyes(c, 146, 108, gap=24, ry=8, color=INK, brow="angry")
    c.path("M146 126Q160 138 176 124Q172 140 160 142Q150 140 146 126Z", PAL["red"][1], w=3.5)
    c.limb([(160, 172), (186, 210), (206, 200)], 24, "orange", t=1.0)
    c.ball(212, 186, 24, 24, "red")
    c.ball(210, 184, 15, 15, "gold", w=0)
    c.flatblob([(198, 170), (204, 140), (214, 160), (228, 130), (232, 168)], "orange", w=4)
    c.ball(206, 200, 13, 12, "orange")


def witch(c, icon=False):
    """char18 - frost witch with an ice crown and a crystal staff."""
    c.blob([(96, 70), (70, 90), (56, 160), (52, 240), (76, 262), (96, 210), (110, 150)], "white", t=0.9)
    arm(c, [(104, 168), (80, 200), (66, 182)], "ice", hand="skin", wd=22)
    c.poly([(58, 136), (66, 152), (58, 168), (50, 152)], "ice", r=2, w=4)
    c.poly([(96, 140), (164, 140), (176, 250), (196, 350), (182, 364), (78, 364), (64, 350), (86, 250)], "ice",
           r=[16, 16, 10, 10, 6, 6, 10, 10])
    c.poly([(98, 250), (164, 250), (180, 350), (80, 350)], "blue", r=6, w=5)
    for x in (110, 130, 150):
        c.line([(x, 262), (x + (x - 130) * 0.3, 344)], w=3, color=PAL["blue"][1])
    c.poly([(94, 232), (168, 232), (170, 250), (92, 250)], "white", r=4)
    c.blob([(88, 146), (108, 132), (154, 132), (176, 148), (150, 162), (108, 162)], "white", t=0.9, w=5)
    head(c)
    c.blob([(76, 110), (76, 62), (118, 42), (164, 44), (188, 74), (188, 96), (170, 76), (134, 72), (104, 84),
            (94, 120)], "white", t=0.8)
    for i, (x, h) in enumerate(((100, 22), (118, 32), (136, 40), (154, 32), (170, 22))):
        y = 54 - (2 if i == 2 else 0)
        c.poly([(x - 9, y + 6), (x, y - h), (x + 9, y + 6)], "ice", r=2, w=5)
    c.poly([(92, 60), (180, 52), (180, 66), (94, 72)], "ice", r=4, w=5)
    c.ball(136, 62, 6, 6, "blue", w=3.5, hl=False)
    eyes(c, 148, 102, brow="calm")
    c.path("M156 126Q164 130 172 124", "none", 3.5)
    c.limb([(212, 360), (200, 104)], 9, "steel")
    c.poly([(199, 104), (182, 74), (196, 30), (206, 20), (220, 58), (214, 96)], "ice", r=4)
    c.line([(206, 26), (200, 70), (206, 100)], w=3, color=PAL["ice"][1])
    c.ellipse(194, 54, 3, 8, "#fbf7ef", stroke=False, rot=15)
    for sx, sy, r in ((234, 44, 7), (176, 22, 5)):
        c.line([(sx - r, sy), (sx + r, sy)], w=3, color=PAL["white"][0])
        c.line([(sx, sy - r), (sx, sy + r)], w=3, color=PAL["white"][0])
    arm(c, [(160, 166), (184, 204), (204, 212)], "ice", wd=22)


def black_knight(c, icon=False):
    """char19 - black knight with horned helm, red eye slit and greatsword."""
    cape = [(98, 146), (160, 146), (136, 220), (110, 300), (96, 288), (84, 318), (68, 300), (52, 320), (44, 296),
            (56, 220), (76, 168)]
    c.poly(cape, "purple", r=[10, 10, 10, 3, 3, 3, 3, 3, 10, 10, 10])
    arm(c, [(102, 168), (86, 206), (98, 232)], "dark2", hand="dark2")
    legs(c, "dark2", "dark")
    for x in (104, 164):
        c.poly([(x - 8, 296), (x + 8, 296), (x + 10, 318), (x - 10, 318)], "steel", r=3, w=4)
    torso(c, "dark2")
    c.poly([(108, 156), (152, 156), (150, 212), (130, 222), (110, 212)], "dark", r=8, w=5)
    c.poly([(124, 172), (136, 172), (136, 200), (124, 200)], "red", r=2, w=3.5)
    belt(c, "dark", "red", y=236)
    c.poly([(94, 250), (166, 250), (172, 284), (88, 284)], "dark2", r=6)
    c.ball(100, 162, 24, 20, "dark2")
    c.poly([(82, 148), (70, 124), (94, 142)], "steel", r=2, w=4)
    # horned helm
    c.path("M92 66Q70 40 84 8Q92 34 110 48Z", PAL["steel"][1], w=5)
    c.path("M160 52Q168 20 198 8Q190 40 176 64Z", PAL["steel"][1], w=5)
    c.poly([(80, 96), (90, 48), (132, 36), (176, 48), (188, 96), (182, 140), (128, 148), (86, 138)], "dark2",
           r=[10, 20, 20, 20, 16, 12, 10, 12], pivot=(100, 50))
    c.poly([(126, 92), (190, 90), (188, 104), (126, 106)], "dark", r=3, w=4)
    c.poly([(134, 95), (158, 95), (158, 102), (134, 102)], "red", r=2, w=0)
    c.poly([(166, 95), (184, 95), (184, 102), (166, 102)], "red", r=2, w=0)
    c.poly([(150, 106), (158, 106), (158, 138), (150, 138)], "dark", r=2, w=4)
    c.line([(132, 40), (128, 90)], w=3)
    sword(c, 196, 214, -70, length=150, wd=28, blade="fur", guard="dark", grip="dark2", gw=58)
    c.line(Frame(196, 214, -70).pts([(40, 0), (60, 0)]), w=4, color=PAL["red"][0])
    c.ball(166, 164, 24, 20, "dark2")
    c.poly([(176, 146), (186, 120), (190, 152)], "steel", r=2, w=4)
    arm(c, [(166, 172), (188, 210), (196, 214)], "dark2", fist=False)
    fist_at(c, 196, 214, "dark2", 16)


def golem(c, icon=False):
    """char20 - stone golem with glowing teal runes and boulder fists."""
    # back arm: shoulder boulder, forearm, fist near the ground
    c.poly([(70, 176), (100, 170), (94, 236), (60, 240)], "stone", r=10)
    c.poly([(30, 236), (90, 226), (100, 284), (40, 296), (24, 270)], "stone", r=12)
    c.path("M52 252L60 278", "none", 3)
    for x, hip in ((100, 112), (168, 156)):
        c.poly([(hip - 28, 262), (hip + 28, 262), (x + 26, 342), (x - 26, 342)], "stone", r=8)
        c.poly([(x - 38, 336), (x + 42, 336), (x + 46, 376), (x - 40, 376)], "stone", r=8)
    c.path("M160 300L172 316", "none", 3)
    body = [(62, 156), (100, 122), (164, 120), (204, 152), (196, 232), (172, 282), (94, 282), (70, 232)]
    c.poly(body, "stone", r=16)
    rune = "M108 166L128 188L116 212L136 238L128 262"
    c.path(rune, "none", 11)
    c.path(rune, "none", 0, extra='stroke="%s" stroke-width="%s"' % (PAL["teal"][0], c.swv(4.5)))
    c.path("M156 184L170 200L158 216", "none", 3)
    c.path("M88 240L104 252", "none", 3)
    c.ball(86, 168, 30, 28, "stone")
    c.blob([(58, 160), (76, 138), (102, 140), (114, 156), (90, 164)], "green", t=0.8, w=5)
    # head sunk between the shoulders
    hd = [(100, 100), (116, 62), (160, 54), (188, 80), (190, 124), (164, 146), (112, 146), (96, 128)]
    c.poly(hd, "stone", r=12, pivot=(116, 70))
    c.poly([(116, 84), (196, 76), (198, 94), (118, 100)], "stone", r=5, w=5)
    c.poly([(136, 102), (158, 100), (158, 110), (136, 112)], "teal", r=2, w=3.5)
    c.poly([(168, 100), (186, 99), (186, 109), (168, 110)], "teal", r=2, w=3.5)
    c.path("M146 130L182 126", "none", 4)
    c.blob([(118, 62), (146, 48), (172, 60), (142, 66)], "green", t=0.8, w=4)
    c.path("M124 112L130 126", "none", 3)
    # front arm: big boulder shoulder and a huge fist held forward
    c.poly([(160, 176), (198, 160), (222, 204), (186, 222)], "stone", r=10)
    c.poly([(178, 198), (236, 180), (252, 230), (196, 250)], "stone", r=12)
    c.path("M208 196L216 226", "none", 3)
    c.path("M226 190L234 218", "none", 3)
    c.poly([(196, 232), (224, 222), (230, 236), (202, 246)], "teal", r=3, w=3.5)
    c.ball(178, 164, 30, 28, "stone")
    c.blob([(156, 154), (178, 134), (206, 142), (202, 160), (178, 160)], "green", t=0.8, w=5)


def star(c, x, y, r, cc="gold", w=4, pts=5, inner=0.45, rot=-90):
    import math
    p = []
    for i in range(pts * 2):
        a = math.radians(rot + i * 180 / pts)
        rr = r if i % 2 == 0 else r * inner
        p.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    c.poly(p, cc, r=1.5, w=w, shade=False)


def dragon_knight(c, icon=False):
    """char31 - secret: dragon knight with wings, tail and a golden glaive."""
    wing = [(112, 158), (84, 92), (52, 44), (10, 30), (22, 78), (16, 120), (40, 136), (44, 170), (70, 166), (80, 196),
            (100, 184)]
    c.poly(wing, "orange", r=[6, 8, 8, 4, 10, 4, 10, 4, 10, 4, 6], pivot=(60, 60))
    for p in ((22, 78), (16, 120), (44, 170)):
        c.line([(96, 150), p], w=5)
        c.line([(96, 150), p], w=2, color=PAL["gold"][0])
    c.line([(112, 158), (84, 92), (52, 44), (10, 30)], w=8)
    c.line([(112, 158), (84, 92), (52, 44), (10, 30)], w=3, color=PAL["gold"][0])
    c.limb([(108, 262), (64, 300), (34, 340), (50, 366)], 22, "red", t=0.9)
    c.poly([(40, 356), (62, 352), (54, 380 - 6)], "gold", r=2, w=4)
    c.poly([(56, 366), (38, 372), (44, 348)], "gold", r=2, w=4)
    arm(c, [(102, 168), (86, 208), (98, 232)], "red", hand="gold")
    legs(c, "red", "gold")
    torso(c, "red")
    for y, w in ((168, 40), (188, 36), (208, 30)):
        c.path("M%d %dQ130 %d %d %d" % (130 - w / 2, y, y + 14, 130 + w / 2, y), "none", 8)
        c.path("M%d %dQ130 %d %d %d" % (130 - w / 2, y, y + 14, 130 + w / 2, y), "none", 0,
               extra='stroke="%s" stroke-width="%s"' % (PAL["gold"][0], c.swv(4)))
    belt(c, "gold", "red", y=236)
    c.poly([(94, 250), (166, 250), (172, 284), (88, 284)], "red", r=6)
    c.ball(100, 162, 24, 20, "gold", hl=True)
    head(c, ear=False)
    # dragon helm: swept-back golden horns, crest, snout brim with fangs
    c.path("M98 64Q62 50 30 58Q56 38 100 44Z", PAL["gold"][0], w=5)
    c.path("M106 56Q84 24 54 10Q92 12 118 44Z", PAL["gold"][0], w=5)
    c.blob([(78, 106), (80, 58), (128, 38), (174, 50), (188, 84), (150, 76), (110, 82), (96, 120)], "red", t=0.9,
           pivot=(100, 50))
    c.poly([(112, 40), (104, 22), (124, 36), (130, 18), (140, 38)], "gold", r=2, w=4)
    c.poly([(120, 70), (164, 56), (204, 66), (208, 80), (170, 84), (124, 88)], "red", r=[8, 12, 8, 4, 8, 8])
    c.circle(170, 66, 4, PAL["gold"][0], w=3)
    for tx in (160, 176, 192):
        c.poly([(tx - 5, 82), (tx + 5, 82), (tx, 94)], "white", r=1, w=3)
    c.blob([(78, 100), (76, 128), (96, 150), (106, 116)], "red", t=0.9, w=5)
    eyes(c, 148, 108, ry=7.5, color=INK, brow=None)
    c.ellipse(148, 109, 2.5, 4, PAL["gold"][0], stroke=False)
    c.ellipse(172, 109, 2, 4, PAL["gold"][0], stroke=False)
    mouth(c, 164, 130, "flat", 12)
    # golden glaive
    f = Frame(200, 214, -76)
    c.limb([f.p(-120), f.p(92)], 12, "gold")
    c.ball(*f.p(-124), 9, c="red", w=5)
    blade = [(84, -16), (104, -22), (146, -12), (172, 16), (150, 10), (116, 20), (88, 16)]
    c.poly(f.pts(blade), "steel", r=[4, 8, 10, 2, 8, 8, 4])
    c.line(f.pts([(98, -6), (136, -2), (160, 12)]), w=3, color=PAL["steel"][1])
    c.poly(f.pts([(76, -20), (92, -20), (92, 20), (76, 20)]), "gold", r=4, w=5)
    c.ball(*f.p(84), 7, c="red", w=4, hl=True)
    c.ball(166, 164, 24, 20, "gold", hl=True)
    arm(c, [(166, 172), (190, 210), (200, 214)], "red", fist=False)
    fist_at(c, 200, 214, "gold", 16)


def celestial(c, icon=False):
    """char32 - secret: the celestial, robed in the night sky, halo and star staff."""
    c.ellipse(126, 84, 66, 66, "none", w=16)
    c.ellipse(126, 84, 66, 66, "none", w=0)
    c.add('<circle cx="126" cy="84" r="66" fill="none" stroke="%s" stroke-width="%s"/>' % (PAL["gold"][0], c.swv(7)))
    for sgn in (1,):
        for i, (tx, ty) in enumerate(((14, 196), (18, 160), (26, 124))):
            c.blob([(106, 176), (80, 150 - i * 12), (tx + 10, ty - 14), (tx, ty), (tx + 14, ty + 10),
                    (70, 200 - i * 14), (100, 196)], "white", t=0.8, pivot=(60, 150))
    c.blob([(98, 74), (66, 104), (58, 180), (64, 250), (90, 266), (104, 200), (112, 130)], "gold", t=0.9)
    arm(c, [(104, 168), (80, 200), (66, 184)], "night", hand="skin", wd=24)
    star(c, 60, 152, 12, w=4)
    robe = [(96, 140), (164, 140), (180, 250), (196, 346), (176, 360), (84, 360), (64, 346), (82, 250)]
    c.poly(robe, "night", r=[16, 16, 10, 10, 8, 8, 10, 10])
    c.poly([(68, 336), (192, 336), (196, 346), (178, 360), (82, 360), (64, 346)], "gold", r=[2, 2, 6, 6, 6, 6], w=5)
    c.poly([(120, 146), (142, 146), (146, 336), (116, 336)], "white", r=4, w=5)
    for x, y, r in ((100, 200, 5), (160, 216, 6), (96, 290, 6), (164, 300, 5), (176, 262, 4), (88, 250, 4)):
        star(c, x, y, r + 2, w=3)
    c.poly([(94, 232), (168, 232), (170, 248), (92, 248)], "gold", r=4)
    head(c)
    c.blob([(76, 108), (74, 62), (116, 40), (160, 40), (188, 64), (192, 96), (172, 74), (136, 68), (108, 82),
            (94, 120)], "gold", t=0.8)
    c.circle(134, 66, 6, PAL["white"][0], w=3.5)
    eyes(c, 148, 102, brow="calm")
    mouth(c, 162, 126, "grin", 10)
    c.limb([(214, 360), (204, 96)], 10, "gold")
    c.path("M218 40A30 30 0 1 0 224 92A22 22 0 1 1 218 40Z", PAL["gold"][0], w=5)
    star(c, 206, 64, 14, "white", w=4)
    for sx, sy, r in ((236, 126, 8), (168, 18, 7), (30, 70, 7)):
        star(c, sx, sy, r, "white", w=3, pts=4, inner=0.35)
    arm(c, [(160, 166), (184, 204), (206, 212)], "night", wd=24)


def shadow_king(c, icon=False):
    """char33 - secret: the shadow king, crowned, with a living cape and an orb scepter."""
    cape = [(96, 140), (162, 140), (168, 210), (186, 290), (176, 330), (192, 364), (160, 350), (140, 372), (118, 346),
            (94, 372), (76, 344), (48, 366), (50, 320), (26, 300), (46, 270), (28, 226), (58, 210), (50, 168)]
    c.poly(cape, "dark", r=[10, 10, 10, 10, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 10])
    inner = [(100, 160), (150, 160), (160, 300), (140, 340), (120, 320), (96, 344), (80, 320), (60, 330), (66, 290),
             (50, 270), (70, 240), (58, 210), (80, 190)]
    c.path(rpoly(inner, 6), PAL["purple"][1], w=4)
    arm(c, [(102, 168), (86, 208), (98, 232)], "dark", hand="gold")
    legs(c, "dark", "gold")
    torso(c, "dark2")
    c.poly([(108, 150), (152, 150), (150, 214), (130, 226), (110, 214)], "dark", r=8, w=5)
    c.poly([(124, 170), (136, 160), (148, 172), (136, 190)], "purple", r=3, w=4)
    c.line([(96, 150), (130, 226), (164, 150)], w=3.5, color=PAL["gold"][0])
    belt(c, "gold", "purple", y=236)
    c.poly([(92, 250), (168, 250), (176, 288), (84, 288)], "dark", r=6)
    c.ball(100, 162, 24, 20, "gold", hl=True)
    # hooded shadow face and crown
    c.poly([(78, 120), (78, 70), (100, 44), (140, 40), (176, 52), (190, 88), (186, 136), (132, 150)], "dark2",
           r=[10, 20, 20, 20, 20, 16, 10, 10], pivot=(100, 50))
    c.blob([(124, 72), (180, 70), (186, 104), (174, 136), (130, 138), (118, 104)], "dark", t=0.9, w=5, shade=False)
    c.ellipse(148, 100, 8, 6, PAL["gold"][0], stroke=False)
    c.ellipse(172, 100, 7, 6, PAL["gold"][0], stroke=False)
    c.line([(138, 88), (156, 94)], w=4, color=PAL["purple"][0])
    c.line([(164, 94), (182, 88)], w=4, color=PAL["purple"][0])
    crown = [(88, 62), (84, 18), (104, 40), (116, 6), (134, 34), (152, 4), (164, 32), (184, 14), (182, 58)]
    c.poly(crown, "gold", r=[4, 2, 4, 2, 4, 2, 4, 2, 4], pivot=(100, 20))
    for gx, gy in ((116, 48), (150, 46)):
        c.ball(gx, gy, 6, 6, "purple", w=3.5, hl=True)
    # scepter with a shadow orb
    c.limb([(214, 352), (202, 110)], 12, "gold")
    c.flatblob([(180, 86), (170, 54), (184, 60), (186, 28), (200, 48), (212, 14), (220, 50), (234, 38), (232, 80)],
               "purple", w=5)
    c.ball(202, 88, 20, 20, "purple", hl=True)
    c.path("M180 96Q182 116 202 118Q222 116 224 96", "none", 6)
    c.path("M180 96Q182 116 202 118Q222 116 224 96", "none", 0,
           extra='stroke="%s" stroke-width="%s"' % (PAL["gold"][0], c.swv(3)))
    c.ball(166, 164, 24, 20, "gold", hl=True)
    arm(c, [(166, 172), (190, 210), (206, 212)], "dark", fist=False)
    fist_at(c, 206, 212, "gold", 16)
    for ex, ey in ((60, 372), (200, 368)):
        c.flatblob([(ex - 16, ey), (ex - 10, ey - 20), (ex - 2, ey - 10), (ex + 4, ey - 26), (ex + 16, ey)], "purple",
                   w=4)


FIGHTERS = {
    # key: (draw, main colour, icon scale, body point at the icon centre)
    "char42": (rookie, "blue", 1.2, (130, 118)),
    "char01": (knight, "steel", 1.05, (126, 112)),
    "char02": (mage, "purple", 1.1, (128, 112)),
    "char03": (archer, "teal", 1.15, (136, 118)),
    "char04": (samurai, "red", 1.05, (134, 112)),
    "char05": (viking, "orange", 1.05, (130, 112)),
    "char06": (ninja, "dark2", 1.2, (134, 118)),
    "char07": (pirate, "pink", 1.1, (132, 116)),
    "char08": (monk, "gold", 1.15, (140, 122)),
    "char09": (necromancer, "green", 1.1, (134, 112)),
    "char10": (paladin, "white", 1.15, (132, 118)),
    "char11": (ranger, "wood", 1.15, (136, 116)),
    "char12": (gladiator, "orange", 1.15, (132, 116)),
    "char13": (druid, "green", 1.05, (134, 112)),
    "char14": (cyborg, "teal", 1.15, (136, 118)),
    "char15": (robot, "orange", 1.05, (134, 110)),
    "char16": (yeti, "blue", 1.1, (132, 118)),
    "char17": (fire, "red", 1.1, (132, 116)),
    "char18": (witch, "ice", 1.1, (132, 114)),
    "char19": (black_knight, "red", 1.1, (132, 114)),
    "char20": (golem, "teal", 1.05, (140, 130)),
    "char31": (dragon_knight, "gold", 1.0, (120, 116)),
    "char32": (celestial, "night", 1.05, (130, 104)),
    "char33": (shadow_king, "purple", 1.05, (134, 110)),
}


SECRET = ("char31", "char32", "char33")


def make_body(key):
    draw = FIGHTERS[key][0]
    c = Pic(256, 384)
    c.shadow(136, 374, 82, 8)
    draw(c)
    return c


def make_icon(key):
    draw, main, s, (bx, by) = FIGHTERS[key]
    c = Pic(256, 256)
    # the circle, plus a band above its middle where the head may pop out of the frame
    c.defs.append('<clipPath id="ic"><path d="M40 0H216V46.4A120 120 0 1 1 40 46.4Z"/></clipPath>')
    c.circle(128, 128, 120, PAL[main][0])
    if key in SECRET:
        for x, y, r in ((52, 84, 6), (206, 70, 5), (40, 150, 4), (218, 160, 6), (72, 206, 5), (190, 214, 4)):
            c.circle(x, y, r, PAL["gold"][0] if main != "gold" else PAL["white"][0], stroke=False)
        ring = PAL["gold"][0] if main != "gold" else PAL["white"][0]
        c.add('<circle cx="128" cy="128" r="109" fill="none" stroke="%s" stroke-width="5"/>' % ring)
    c.group_open(clip="ic")
    c.group_open(transform="matrix(%s 0 0 %s %s %s)" % (s, s, n(128 - bx * s), n(128 - by * s)))
    c.k = 1 / s
    draw(c, icon=True)
    c.k = 1
    c.group_close()
    c.group_close()
    c.path("M216 46.4A120 120 0 1 1 40 46.4", "none", 6)

    return c


def main(keys):
    os.makedirs(OUT, exist_ok=True)
    for key in keys or FIGHTERS:
        make_body(key).save(os.path.join(OUT, key + "_body.svg"))
        make_icon(key).save(os.path.join(OUT, key + "_icon.svg"))


if __name__ == "__main__":
    main(sys.argv[1:])
