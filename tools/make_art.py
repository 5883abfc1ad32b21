#!/usr/bin/env python3
"""Writes the SVG source of every picture listed in assets/names.txt.

The drawings live in tools/art/ (one palette, shared shapes); this program
puts each one at assets/svg/<atlas or folder>/<name without ending>.svg, the
generic song covers at assets/svg/covers/, the canned players' pictures at
assets/svg/avatars/, and the layout files that place the
sky and scenery parts at assets/build-out/OrvidGUI/. Run it after changing a
drawing; tools/regenerate_art.sh turns the SVG files into resources/.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from art.pictures import AVATARS, COVERS, PICTURES, avatar_svg  # noqa: E402
from art import scenery  # noqa: E402
from art.svg import Svg  # noqa: E402
from art.names import read_names, svg_path  # noqa: E402

ROOT = os.path.dirname(HERE)


def render(entry):
    w, h, draw = entry
    s = Svg(w, h)
    draw(s)
    return s.text()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    names = read_names(os.path.join(ROOT, "assets", "names.txt"))
    missing = sorted({n for n, _, _ in names if n not in PICTURES})
    if missing:
        sys.exit("make_art: no drawing for " + ", ".join(missing))
    listed = {n for n, _, _ in names}
    unused = sorted(set(PICTURES) - listed)
    if unused:
        sys.exit("make_art: drawings not in names.txt: " + ", ".join(unused))
    for name, loc, _ in names:
        write(svg_path(ROOT, name, loc), render(PICTURES[name]))
    for stem, entry in COVERS.items():
        write(os.path.join(ROOT, "assets", "svg", "covers", stem + ".svg"), render(entry))
    for key, entry in AVATARS.items():
        write(os.path.join(ROOT, "assets", "svg", avatar_svg(key)), render(entry))
    sizes = {n: (w, h) for n, (w, h, _) in PICTURES.items()}
    for file, layout in scenery.layouts(sizes).items():
        write(os.path.join(ROOT, "assets", "build-out", "OrvidGUI", file + ".gui"),
              json.dumps(layout, indent=1) + "\n")
    print(f"make_art: {len(names)} pictures, {len(COVERS)} covers, {len(AVATARS)} avatars")


if __name__ == "__main__":
    main()
