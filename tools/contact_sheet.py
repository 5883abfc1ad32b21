#!/usr/bin/python3
"""Draws the contact sheet of every picture, cut from what resources/ holds.

  contact_sheet.py RASTER_DIR

Atlas frames are cut out of the packed atlas images by their frame data, so the
sheet also shows that the packing is right. Writes assets/contact_sheet.png, and
assets/build-out/previews/*.png: the play and menu views put together from the
sky, scenery and water pictures and their layouts. Needs python3-pil.
"""

import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from art.names import ATLASES, is_atlas, read_names  # noqa: E402

ROOT = os.path.dirname(HERE)
RES = os.path.join(ROOT, "resources")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
CELL_W, CELL_H, THUMB_H = 188, 150, 112
COLUMNS = 10


def atlas_frames(atlas):
    with open(os.path.join(RES, "gfx", atlas + ".json"), encoding="utf-8") as f:
        data = json.load(f)
    sheet = Image.open(os.path.join(RES, "gfx", data["texture"]["file"])).convert("RGBA")
    out = {}
    for fr in data["frames"]:
        r = fr["textureRect"]
        out[fr["name"]] = sheet.crop((r["x"], r["y"], r["x"] + r["width"], r["y"] + r["height"]))
    return out


def loose(name, loc):
    folder = RES if loc == "./" else os.path.join(RES, loc)
    return Image.open(os.path.join(folder, name)).convert("RGBA")


def checker(w, h):
    im = Image.new("RGBA", (w, h), (40, 42, 60, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, h, 8):
        for x in range((y // 8) % 2 * 8, w, 16):
            d.rectangle((x, y, x + 7, y + 7), fill=(58, 60, 84, 255))
    return im


def thumb(im):
    s = min(1.0, (CELL_W - 12) / im.width, THUMB_H / im.height)
    if s < 1.0:
        im = im.resize((max(1, round(im.width * s)), max(1, round(im.height * s))), Image.LANCZOS)
    return im


def contact_sheet(sections):
    font, bold = ImageFont.truetype(FONT, 11), ImageFont.truetype(BOLD, 18)
    rows = sum(1 + (len(items) + COLUMNS - 1) // COLUMNS for _, items in sections)
    width = CELL_W * COLUMNS
    sheet = Image.new("RGBA", (width, rows * CELL_H), (14, 16, 34, 255))
    d = ImageDraw.Draw(sheet)
    y = 0
    for title, items in sections:
        d.text((12, y + CELL_H - 34), title, font=bold, fill=(255, 211, 110, 255))
        y += CELL_H
        for i, (name, im) in enumerate(items):
            cx, cy = (i % COLUMNS) * CELL_W, y + (i // COLUMNS) * CELL_H
            t = thumb(im)
            bx, by = cx + (CELL_W - t.width) // 2, cy + 6 + (THUMB_H - t.height) // 2
            sheet.paste(checker(t.width, t.height), (bx, by))
            sheet.alpha_composite(t, (bx, by))
            d.text((cx + 6, cy + THUMB_H + 10), name, font=font, fill=(235, 232, 255, 255))
            d.text((cx + 6, cy + THUMB_H + 23), f"{im.width} x {im.height}", font=font,
                   fill=(150, 150, 190, 255))
        y += ((len(items) + COLUMNS - 1) // COLUMNS) * CELL_H
    return sheet


def put(canvas, im, x, y, mirror=False):
    if mirror:
        im = im.transpose(Image.FLIP_LEFT_RIGHT)
    canvas.alpha_composite(im, (int(x), int(y))) if x >= 0 and y >= 0 else \
        canvas.paste(im, (int(x), int(y)), im)


def layout(frames, file, canvas, dy=0, only=None, mirrored=()):
    with open(os.path.join(ROOT, "assets", "build-out", "OrvidGUI", file + ".gui")) as f:
        data = json.load(f)
    for o in data["objects"]:
        if o["type"] != "Sprite" or (only and not only(o)):
            continue
        put(canvas, frames[o["source"]], o["X"], o["Y"] + dy, o["Name"] in mirrored)


def previews(frames, images):
    out = os.path.join(ROOT, "assets", "build-out", "previews")
    os.makedirs(out, exist_ok=True)
    W, H = 960, 640
    for scenery in ("Background_hd", "BgCity", "BgMountain_hd"):
        c = images["background_1.jpg"].resize((W, H), Image.LANCZOS)
        layout(frames, "Sky_hd", c, mirrored=("cloud2",))
        dy = 20 if scenery == "Background_hd" else 0
        layout(frames, scenery, c, dy=dy)
        # the water of the play screen: waves 1.5 W wide on a body of water
        s = 1.5 * W / 2048
        body_h = round(150 + 34 * 1.5 * W / 2048 - 64 * s)
        for i, n in enumerate(("wave1.png", "wave2.png", "wave3.png", "wave4.png")):
            wv = images[n].resize((round(2048 * s), round(64 * s)), Image.LANCZOS)
            put(c, wv, -40 - i * 70, H - body_h - wv.height)
        water = Image.new("RGBA", (W, body_h), (32, 145, 170, 242))
        c.alpha_composite(water, (0, H - body_h))
        for i, (n, x) in enumerate((("_bo_vien_xanh_cay.png", 300), ("bo_vien_do.png", 480),
                                    ("bo_vien_tim.png", 620))):
            body = ("not_xanh_cay.png", "not_do.png", "not_tim.png")[i]
            ring, b = frames[n], frames[body]
            put(c, ring, x - ring.width // 2, 300 - ring.height // 2 - i * 60)
            put(c, b, x - b.width // 2, 300 - b.height // 2 - i * 60)
        put(c, frames["bt_pause.png"], 20, 10)
        put(c, frames["score_background.png"], 110, 16)
        put(c, images["combo_full.png"], W - 94, 10)
        c.convert("RGB").save(os.path.join(out, f"play_{scenery}.png"))
    c = images["background_2.jpg"].resize((W, H), Image.LANCZOS)
    layout(frames, "Sky_hd", c, dy=64, only=lambda o: not o["Name"].startswith("cloud"))
    layout(frames, "Sky_hd", c, dy=384, only=lambda o: o["Name"].startswith("cloud"),
           mirrored=("cloud2",))
    put(c, images["cover_background.png"], 320, 90)
    put(c, frames["cover_avatar_musicnote.png"], 416, 150)
    put(c, images["info_bg.png"], 320, 352)
    put(c, frames["button_play.png"], 380, 490)
    put(c, frames["icon_mute.png"], 340, 500)
    put(c, frames["icon_star.png"], 580, 508)
    put(c, frames["search_background.png"], 280, 12)
    put(c, frames["icon_zirvo_big.png"], 880, 10)
    put(c, images["dialog_bkg.png"], 20, 380)
    put(c, frames["default_btn_bkg.png"], 700, 560)
    put(c, frames["btn_close.png"], 840, 420)
    c.convert("RGB").save(os.path.join(out, "menu.png"))


def main():
    names = read_names(os.path.join(ROOT, "assets", "names.txt"))
    frames = {}
    sections = []
    for atlas in ATLASES:
        fr = atlas_frames(atlas)
        frames.update(fr)
        sections.append((f"atlas {atlas}", sorted(fr.items())))
    images = {}
    folders = {}
    for name, loc, _ in names:
        if is_atlas(loc):
            continue
        im = loose(name, loc)
        images.setdefault(name, im)
        folders.setdefault(loc, []).append((name, im))
    for loc, items in folders.items():
        sections.append((f"folder {loc}", items))
    covers = os.path.join(ROOT, "assets", "build-out", "covers")
    sections.append(("generic covers (assets/build-out/covers/)",
                     [(f, Image.open(os.path.join(covers, f)).convert("RGBA"))
                      for f in sorted(os.listdir(covers))]))
    contact_sheet(sections).convert("RGB").save(os.path.join(ROOT, "assets", "contact_sheet.png"),
                                                optimize=True)
    previews(frames, images)
    print("contact_sheet: assets/contact_sheet.png and assets/build-out/previews/")


if __name__ == "__main__":
    main()
