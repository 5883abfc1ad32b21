#!/usr/bin/python3
"""Packs the rasterised pictures into the four atlases and places the rest.

  pack_atlas.py RASTER_DIR

RASTER_DIR holds one PNG per SVG source, in the folders of assets/svg/. For each
atlas of assets/names.txt this writes the atlas image resources/gfx/hd/<atlas
without "_hd">.png and its frame data resources/gfx/<atlas>.json: the frames in
ascending byte order of their names, each with its rectangle in the image.
Plain images are copied to their folder of resources/ (".jpg" ones encoded as
JPEG). Needs python3-pil.
"""

import json
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from art.names import ATLASES, is_atlas, loc_dir, read_names  # noqa: E402

ROOT = os.path.dirname(HERE)
RES = os.path.join(ROOT, "resources")
PAD = 2  # transparent pixels between frames, so filtering never bleeds
MAX_SIDE = 2048


def shelf_pack(sizes, width):
    """Places rectangles on shelves, tallest first; returns (positions, height)."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    pos = [None] * len(sizes)
    x = y = shelf_h = 0
    for i in order:
        w, h = sizes[i]
        if w + PAD > width:
            return None, None
        if x + w + PAD > width:
            y += shelf_h
            x = shelf_h = 0
        pos[i] = (x + PAD, y + PAD)
        x += w + PAD
        shelf_h = max(shelf_h, h + PAD)
    return pos, y + shelf_h + PAD


def pack(sizes):
    best = None
    for width in range(256, MAX_SIDE + 1, 64):
        pos, height = shelf_pack(sizes, width + PAD)
        if pos is None or height > MAX_SIDE:
            continue
        w = width + PAD
        score = (w * height, abs(w - height))
        if best is None or score < best[0]:
            best = (score, pos, w, height)
    if best is None:
        sys.exit("pack_atlas: the frames do not fit into 2048 x 2048")
    return best[1], best[2], best[3]


def frame_record(name, x, y, w, h):
    return {
        "name": name,
        "spriteColorRect": {"x": 0, "y": 0, "width": w, "height": h},
        "textureRect": {"x": x, "y": y, "width": w, "height": h},
        "spriteSourceSize": {"width": w, "height": h},
        "spriteTrimmed": False,
        "textureRotated": False,
    }


def build_atlas(atlas, names, raster):
    frames = sorted(names)  # str order is byte order for these ASCII names
    images = [Image.open(os.path.join(raster, loc_dir(atlas), os.path.splitext(n)[0] + ".png"))
              .convert("RGBA") for n in frames]
    pos, w, h = pack([im.size for im in images])
    sheet = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    records = []
    for name, im, (x, y) in zip(frames, images, pos):
        sheet.paste(im, (x, y))
        records.append(frame_record(name, x, y, im.width, im.height))
    short = atlas[:-len("_hd")]
    os.makedirs(os.path.join(RES, "gfx", "hd"), exist_ok=True)
    sheet.save(os.path.join(RES, "gfx", "hd", short + ".png"), optimize=True)
    data = {"frames": records,
            "texture": {"file": "hd/" + short + ".png", "width": w, "height": h}}
    with open(os.path.join(RES, "gfx", atlas + ".json"), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print(f"pack_atlas: {atlas}: {len(records)} frames in {w} x {h}")


def place_image(name, loc, raster):
    src = os.path.join(raster, loc_dir(loc), os.path.splitext(name)[0] + ".png")
    dst_dir = RES if loc == "./" else os.path.join(RES, loc)
    os.makedirs(dst_dir, exist_ok=True)
    im = Image.open(src)
    dst = os.path.join(dst_dir, name)
    if name.endswith(".jpg"):
        im.convert("RGB").save(dst, quality=88, optimize=True)
    else:
        im.convert("RGBA").save(dst, optimize=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    raster = sys.argv[1]
    names = read_names(os.path.join(ROOT, "assets", "names.txt"))
    for atlas in ATLASES:
        build_atlas(atlas, [n for n, loc, _ in names if loc == atlas], raster)
    loose = [(n, loc) for n, loc, _ in names if not is_atlas(loc)]
    for name, loc in loose:
        place_image(name, loc, raster)
    print(f"pack_atlas: {len(loose)} plain images placed")


if __name__ == "__main__":
    main()
