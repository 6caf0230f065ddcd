#!/usr/bin/env python3
"""Render Duelhall's SVG art to PNGs and contact sheets for review.

Needs rsvg-convert (Debian: librsvg2-bin) and montage (imagemagick).
  python3 tools/art/render_sheet.py [OUT_DIR]
Writes OUT_DIR/png/<name>.png and OUT_DIR/sheet_<folder>.png (default OUT_DIR: /tmp/art).
Also checks that every file parses and follows the don'ts of content/art/STYLE.md.
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "art")
FORBIDDEN = re.compile(r"<(image|filter|mask|script|text|style|foreignObject|animate)\b|xlink:href|@import|gradient", re.I)


def check(path):
    problems = []
    data = open(path).read()
    try:
        ET.fromstring(data)
    except ET.ParseError as e:
        problems.append("does not parse: %s" % e)
    hit = FORBIDDEN.search(data)
    if hit and not (os.path.basename(path).startswith("bg_") and "gradient" in hit.group(0).lower()):
        problems.append("forbidden: %s" % hit.group(0))
    if len(data) > 20000:
        problems.append("large: %d bytes" % len(data))
    return problems


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/art"
    os.makedirs(os.path.join(out, "png"), exist_ok=True)
    bad = 0
    for folder in ("characters", "skills", "fx", "backgrounds", "ui"):
        d = os.path.join(ROOT, folder)
        if not os.path.isdir(d):
            continue
        pngs = []
        for name in sorted(os.listdir(d)):
            if not name.endswith(".svg"):
                continue
            src = os.path.join(d, name)
            for p in check(src):
                print("%s/%s: %s" % (folder, name, p))
                bad += 1
            dst = os.path.join(out, "png", name[:-4] + ".png")
            width = "320" if folder == "backgrounds" else "128"
            subprocess.run(["rsvg-convert", "-w", width, src, "-o", dst], check=True)
            pngs.append(dst)
        if pngs:
            sheet = os.path.join(out, "sheet_%s.png" % folder)
            subprocess.run(["montage"] + pngs + ["-background", "#8c8aa0", "-geometry", "+6+6",
                                                 "-tile", "8x", sheet], check=True)
            print("sheet:", sheet)
    print("problems:", bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
