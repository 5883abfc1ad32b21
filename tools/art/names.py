"""Reading assets/names.txt and where each picture's files go."""

import os
import re

ATLASES = ["compressable1_hd", "compressable2_hd", "non_compressable1_hd", "non_compressable2_hd"]
LINE = re.compile(r"^(\S+)\s+(\S+)(?:\s+(\*|\d+)x(\*|\d+))?$")


def read_names(path):
    """[(name, location, (width or None, height or None) or None)] in file order."""
    out = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = LINE.match(line)
            if not m:
                raise ValueError(f"{path}:{number}: cannot read '{line}'")
            name, loc = m.group(1), m.group(2)
            if loc not in ATLASES and not loc.endswith("/"):
                raise ValueError(f"{path}:{number}: '{loc}' is neither an atlas nor a folder")
            size = None
            if m.group(3):
                size = tuple(None if v == "*" else int(v) for v in (m.group(3), m.group(4)))
            out.append((name, loc, size))
    return out


def is_atlas(loc):
    return loc in ATLASES


def loc_dir(loc):
    """The folder of assets/svg/ (and of the rasters) for a location."""
    if is_atlas(loc):
        return loc
    if loc == "./":
        return "root"
    return loc.rstrip("/")


def svg_path(root, name, loc):
    stem = os.path.splitext(name)[0]
    return os.path.join(root, "assets", "svg", loc_dir(loc), stem + ".svg")
