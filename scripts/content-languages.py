#!/usr/bin/env python3
"""Prints the game's languages as JSON, for what is built around the game (the browser page):

    {"languages": ["en", "ru"], "default": "ru", "withoutDeviceLanguage": "en"}

The languages are the content's language files, lan_<code> (or lan_<code>.txt), sorted, as the
game's Languages::Codes finds them; the two rules are read from game/common/Languages.h, where
they are written once. A first start picks the device's own language when it is listed,
"withoutDeviceLanguage" for a device that names none, and "default" otherwise; "default" is also
what shows while no language is stored.

    python3 scripts/content-languages.py [CONTENT_DIR]
"""
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def rule(header, name):
    found = re.search(r'\b%s\s*=\s*"([^"]*)"' % name, header)
    if not found:
        sys.exit("content-languages: %s is not in game/common/Languages.h" % name)
    return found.group(1)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content")
    with open(os.path.join(ROOT, "game", "common", "Languages.h"), encoding="utf-8") as f:
        header = f.read()
    prefix = rule(header, "kFilePrefix")
    codes = set()
    for name in os.listdir(content):
        if not os.path.isfile(os.path.join(content, name)):
            continue
        stem = name[:-4] if name.endswith(".txt") else name
        if stem.startswith(prefix):
            code = stem.replace(prefix, "")
            if code:
                codes.add(code)
    print(json.dumps({"languages": sorted(codes), "default": rule(header, "kDefault"),
                      "withoutDeviceLanguage": rule(header, "kWithoutDeviceLanguage")}))


if __name__ == "__main__":
    main()
