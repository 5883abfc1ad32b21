"""The scenery between sky and water, and the sky's own layout.

Each scenery is drawn as one composition on the 960 x 640 design and cut into
parts, one atlas frame each, so that the parts can pop in one by one. LAYOUTS
gives where every part stands (the boxes of the layout files), SCENERY_PARTS
the frames and how each is drawn.
"""

import math
import random

from art import svg as S
from art.styles import *  # noqa: F401,F403

WATER = 490  # the water line of the design: 150 above the bottom

FAR = ("#3d449c", "#262b6e", "#a3a9ff", 0.45)
MID = ("#2a3082", "#191d57", "#c9b8ff", 0.4)
NEAR = ("#1a1f5e", "#0e113e", "#ffd9a0", 0.35)


def _mountain(peaks, tone, trees=0, seed=0):
    def draw(s):
        top, bot, rim, rim_a = tone
        d = mountain_d(0, s.h, s.w, peaks)
        cid = s.clip(path(d))
        s.add(path(d, fill=rim, opacity=rim_a))
        body = s.lin([(0, top), (1, bot)])
        lit = s.lin([(0, S.WHITE, 0), (0.55, S.WHITE, 0), (1, S.GOLD_L, 0.1)], x2=1, y2=0)
        inner = []
        rnd = random.Random(seed)
        for i in range(trees):
            # small rounded trees along the foot of a near hill
            x = s.w * (0.08 + 0.84 * (i + rnd.uniform(0.2, 0.8)) / trees)
            r = s.h * rnd.uniform(0.14, 0.22)
            inner.append(circle(x, s.h - r * 0.9, r + 1.5, fill="#3d6f8f", opacity=0.6))
            inner.append(circle(x - 1, s.h - r * 0.9 + 2, r, fill="#0a2038"))
        s.add(group([path(d, fill=body, transform="translate(-3,5)"),
                     rect(0, 0, s.w, s.h, fill=lit)] + inner +
                    # a faint mist at the foot, where the mountain meets the water
                    [rect(0, s.h * 0.7, s.w, s.h * 0.3,
                          fill=s.lin([(0, "#6b78c9", 0), (1, "#6b78c9", 0.25)]))], clip_path=cid))
    return draw


def _tree(kind, seed):
    def draw(s):
        w, h = s.w, s.h
        rnd = random.Random(seed)
        trunk_h = h * 0.3
        s.add(rect(w / 2 - w * 0.05, h - trunk_h - 4, w * 0.1, trunk_h + 4, w * 0.04, fill="#2a2152"))
        light = s.lin([(0, "#2c8a86"), (1, "#0d4450")])
        if kind == "tall":
            tiers = 4
            for i in range(tiers):
                ty = h * 0.06 + i * (h - trunk_h) * 0.2
                tw = w * (0.45 + 0.16 * i)
                s.add(ellipse(w / 2, ty + (h - trunk_h) * 0.12, tw / 2, (h - trunk_h) * 0.14,
                              fill="#7fe3ea", opacity=0.35))
                s.add(ellipse(w / 2 - 2, ty + (h - trunk_h) * 0.13 + 2, tw / 2 - 1,
                              (h - trunk_h) * 0.135, fill=light))
        else:
            blobs = []
            cy = (h - trunk_h) * 0.55
            for i in range(5):
                a = i / 5 * math.tau + rnd.uniform(-0.3, 0.3)
                rr = w * rnd.uniform(0.2, 0.26)
                blobs.append((w / 2 + math.cos(a) * w * 0.18, cy + math.sin(a) * (h - trunk_h) * 0.2,
                              rr))
            blobs.append((w / 2, cy, w * 0.3))
            shape = "".join(circle(x, y, r) for x, y, r in blobs)
            cid = s.clip(shape)
            s.add(group([circle(x, y, r, fill="#7fe3ea") for x, y, r in blobs], opacity=0.4))
            s.add(group([circle(x - 2, y + 3, r, fill=light) for x, y, r in blobs], clip_path=cid))
    return draw


def _cluster(s):
    w, h = s.w, s.h
    rnd = random.Random(7)
    blobs = []
    for i in range(9):
        x = w * (0.1 + 0.8 * i / 8) + rnd.uniform(-6, 6)
        mid = 1 - abs(i / 8 - 0.5) * 1.6
        r = h * (0.22 + 0.2 * mid) * rnd.uniform(0.85, 1.1)
        blobs.append((x, h - r * 0.9, r))
    shape = "".join(circle(x, y, r) for x, y, r in blobs) + rect(w * 0.06, h * 0.62, w * 0.88,
                                                                     h * 0.38, h * 0.16)
    cid = s.clip(shape)
    s.add(group([circle(x, y, r, fill="#7fe3ea") for x, y, r in blobs], opacity=0.35))
    s.add(group([rect(0, 0, w, h, fill=s.lin([(0, "#24787a"), (1, "#0b3a46")]))] +
                [circle(x - 2, y + 3, r, fill="#1b5e66") for x, y, r in blobs], clip_path=cid))


def _island(s):
    w, h = s.w, s.h
    d = (f"M0,{h * 0.72} Q{w * 0.08},{h * 0.5} {w * 0.25},{h * 0.3} Q{w * 0.5},{h * 0.02} "
         f"{w * 0.75},{h * 0.28} Q{w * 0.92},{h * 0.5} {w},{h * 0.72} V{h} H0 Z")
    cid = s.clip(path(d))
    s.add(path(d, fill="#8fe9e4", opacity=0.45))
    s.add(group([path(d, fill=s.lin([(0, "#1f7a72"), (0.55, "#0f4d57"), (1, "#08313f")]),
                      transform="translate(-2,4)"),
                 rect(0, h * 0.74, w, h * 0.26, fill=s.lin([(0, "#f4d9a0", 0.0), (0.3, "#f4d9a0", 0.35),
                                                            (1, "#0b3346", 0.6)]))],
                clip_path=cid))


def _house(roof, cols, rows, seed):
    def draw(s):
        w, h = s.w, s.h
        rnd = random.Random(seed)
        roof_h = w * 0.45 if roof == "dome" else w * 0.3
        body_top = roof_h * (0.6 if roof == "dome" else 0.8)
        if roof == "dome":
            outline = (f"M2,{h} V{body_top} Q2,{body_top - roof_h * 0.1} {w * 0.2},{body_top - roof_h * 0.35} "
                       f"Q{w / 2},{-roof_h * 0.1 + 4} {w * 0.8},{body_top - roof_h * 0.35} "
                       f"Q{w - 2},{body_top - roof_h * 0.1} {w - 2},{body_top} V{h} Z")
        elif roof == "round":
            outline = f"M2,{h} V{roof_h * 0.8} Q2,4 {w / 2},4 Q{w - 2},4 {w - 2},{roof_h * 0.8} V{h} Z"
        else:
            outline = (f"M2,{h} V{roof_h} Q2,{roof_h * 0.75} {w * 0.15},{roof_h * 0.65} "
                       f"L{w / 2 - 6},{6} Q{w / 2},2 {w / 2 + 6},{6} L{w * 0.85},{roof_h * 0.65} "
                       f"Q{w - 2},{roof_h * 0.75} {w - 2},{roof_h} V{h} Z")
        cid = s.clip(path(outline))
        s.add(path(outline, fill="#b7b0ff", opacity=0.45))
        s.add(group([path(outline, fill=s.lin([(0, "#2d3489"), (1, "#141849")]),
                          transform="translate(-3,4)")], clip_path=cid))
        gx0, gx1 = w * 0.18, w * 0.82
        gy0, gy1 = body_top + 14, h - 18
        ww = (gx1 - gx0) / cols * 0.5
        wh = (gy1 - gy0) / rows * 0.5
        for r in range(rows):
            for c in range(cols):
                x = gx0 + (c + 0.25) * (gx1 - gx0) / cols
                y = gy0 + (r + 0.25) * (gy1 - gy0) / rows
                lit = rnd.random() < 0.6
                if lit:
                    s.add(rect(x - 2, y - 2, ww + 4, wh + 4, 4, fill=S.GOLD, opacity=0.35,
                               filter=s.blur(2)))
                    s.add(rect(x, y, ww, wh, min(ww, wh) * 0.35, fill="#ffd98a"))
                else:
                    s.add(rect(x, y, ww, wh, min(ww, wh) * 0.35, fill="#3a4199", opacity=0.8))
    return draw


POSTS = [20, 115, 185, 280]  # centres of the four bridge posts in the cable's box


def _post(s):
    w, h = s.w, s.h
    s.add(rect(w / 2 - 7, 10, 14, h - 10, 6, fill=s.lin([(0, "#3a4199"), (1, "#151a4c")])))
    s.add(rect(w / 2 - 7, 10, 3, h - 10, 1.5, fill="#b7b0ff", opacity=0.5))
    halo(s, w / 2, 10, 12, S.GOLD, 0.8)
    s.add(circle(w / 2, 10, 4, fill="#fff1c2"))


def _cable(s):
    w, h = s.w, s.h
    deck_y = h - 20
    d = f"M0,{deck_y - 40}"
    pts = [(0, 40)] + [(x, 4) for x in POSTS] + [(w, 40)]
    d = f"M{pts[0][0]},{pts[0][1]}"
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        d += f" Q{(x0 + x1) / 2},{max(y0, y1) + 48} {x1},{y1}"
    s.add(path(d, fill="none", stroke="#c9c2ff", stroke_width=2.5, opacity=0.8))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        for i in range(1, 6):
            t = i / 6
            x = x0 + (x1 - x0) * t
            yc = (1 - t) ** 2 * y0 + 2 * t * (1 - t) * (max(y0, y1) + 48) + t * t * y1
            s.add(rect(x - 0.6, yc, 1.2, deck_y - yc, fill="#c9c2ff", opacity=0.45))
    s.add(rect(0, deck_y, w, 10, 4, fill=s.lin([(0, "#3a4199"), (1, "#161a4c")])))
    for i in range(12):
        x = 12 + i * (w - 24) / 11
        s.add(circle(x, deck_y + 3, 2.2, fill="#ffd98a"))


MOUNTAINS = [
    ("nui1", "nui_1.png", -30, 270, 380, 220, [(0.3, 200), (0.55, 170), (0.75, 120)], FAR),
    ("nui2", "nui_2.png", 560, 250, 430, 240, [(0.25, 150), (0.5, 225), (0.8, 170)], FAR),
    ("nui3", "nui_3.png", 260, 230, 420, 260, [(0.35, 245), (0.62, 200)], FAR),
    ("nui4", "nui_4.png", 80, 340, 340, 150, [(0.3, 120), (0.6, 140), (0.85, 90)], MID),
    ("nui5", "nui_5.png", 600, 350, 330, 140, [(0.35, 130), (0.7, 100)], MID),
    ("nui6", "nui_6.png", -10, 400, 300, 90, [(0.4, 80), (0.75, 60)], NEAR),
    ("nui7", "nui_7.png", 420, 395, 360, 95, [(0.3, 70), (0.6, 88), (0.85, 60)], NEAR),
]

ISLAND = [
    ("nuiTrai", "nui_trai.png", 0, 290, 360, 200, _mountain([(0.3, 190), (0.65, 150), (0.85, 90)], FAR)),
    ("nuiPhai1", "nui_phai_1.png", 600, 300, 300, 190, _mountain([(0.45, 180), (0.75, 140)], FAR)),
    ("nuiPhai2", "nui_phai_2.png", 700, 330, 260, 160, _mountain([(0.5, 150), (0.8, 110)], MID)),
    ("nuiPhai3", "nui_phai_3.png", 560, 370, 240, 120, _mountain([(0.4, 110), (0.7, 90)], NEAR)),
    ("daoGiua", "dao_giua.png", 250, 420, 460, 90, _island),
    ("cumCay", "cum_cay.png", 300, 336, 240, 110, _cluster),
    ("cayT", "cay_t.png", 505, 262, 70, 190, _tree("tall", 1)),
    ("cay3", "cay_3.png", 425, 296, 104, 150, _tree("round", 3)),
    ("cay1", "cay_1.png", 300, 320, 84, 126, _tree("round", 5)),
    ("cay2", "cay_2.png", 560, 334, 84, 116, _tree("round", 6)),
    ("cay4", "cay_4.png", 345, 364, 70, 92, _tree("round", 8)),
    ("cay5", "cay_5.png", 612, 372, 66, 88, _tree("round", 9)),
]

CITY = [
    ("cable", "day_cap.png", 330, 326, 300, 124, _cable),
    ("cot1", "cot_cau.png", 330 + POSTS[0] - 13, 326, 26, 164, _post),
    ("cot2", "cot_cau.png", 330 + POSTS[1] - 13, 326, 26, 164, _post),
    ("cot3", "cot_cau.png", 330 + POSTS[2] - 13, 326, 26, 164, _post),
    ("cot4", "cot_cau.png", 330 + POSTS[3] - 13, 326, 26, 164, _post),
    ("nha1", "nha_1.png", 0, 290, 110, 200, _house("round", 2, 4, 1)),
    ("nha2", "nha_2.png", 95, 220, 120, 270, _house("dome", 3, 6, 2)),
    ("nha3", "nha_3.png", 205, 320, 125, 170, _house("gable", 3, 3, 3)),
    ("nha4", "nha_4.png", 630, 310, 120, 180, _house("gable", 3, 3, 4)),
    ("nha5", "nha_5.png", 735, 240, 130, 250, _house("dome", 3, 5, 5)),
    ("nha6", "nha_6.png", 850, 290, 110, 200, _house("round", 2, 4, 6)),
]

SKY_STARS = [(60, 40, 1), (150, 120, 2), (250, 30, 1), (330, 160, 1), (420, 70, 2), (520, 140, 1),
             (600, 30, 1), (880, 40, 2), (900, 190, 1), (760, 240, 1), (200, 230, 1), (480, 250, 2),
             (40, 200, 1), (560, 210, 1)]

SCENERY_PARTS = []
_seen = set()
for _group in (ISLAND, CITY):
    for _n, _frame, _x, _y, _w, _h, _fn in _group:
        if _frame not in _seen:
            _seen.add(_frame)
            SCENERY_PARTS.append({"frame": _frame, "w": _w, "h": _h, "draw": _fn})
for _i, (_n, _frame, _x, _y, _w, _h, _peaks, _tone) in enumerate(MOUNTAINS):
    _trees = 13 if _tone is NEAR else 0
    SCENERY_PARTS.append({"frame": _frame, "w": _w, "h": _h,
                          "draw": _mountain(_peaks, _tone, _trees, _i)})


def draw_part(s, part):
    part["draw"](s)


def _sprite(name, frame, x, y, w, h):
    return {"type": "Sprite", "Name": name, "X": x, "Y": y, "Width": w, "Height": h,
            "source": frame}


def layouts(sizes):
    """The layout files of the sky and the sceneries; sizes: frame -> (w, h)."""
    out = {}
    sky = []
    for i, (x, y, k) in enumerate(SKY_STARS, 1):
        frame = f"sao_{k}.png"
        w, h = sizes[frame]
        sky.append(_sprite(f"star{i}", frame, x, y, w, h))
    sky.append(_sprite("moon", "trang.png", 650, 40, *sizes["trang.png"]))
    sky.append(_sprite("cloud1", "may_1.png", -180, -150, *sizes["may_1.png"]))
    sky.append(_sprite("cloud2", "may_2.png", 420, -200, *sizes["may_2.png"]))
    sky.append(_sprite("cloud3", "may_3.png", 100, -230, *sizes["may_3.png"]))
    out["Sky_hd"] = {"resolution": "iPhone4", "atlases": ["non_compressable2_hd"], "objects": sky}
    out["Background_hd"] = {
        "resolution": "iPhone4", "atlases": ["compressable2_hd"],
        "objects": [_sprite(n, f, x, y, w, h) for n, f, x, y, w, h, _ in ISLAND]}
    city = [_sprite(n, f, x, y, w, h) for n, f, x, y, w, h, _ in CITY]
    city.append({"type": "RectanglePlaceholder", "Name": "brigdeLength", "X": 330, "Y": 440,
                 "Width": 300, "Height": 10})
    out["BgCity"] = {"resolution": "iPhone4", "atlases": ["compressable2_hd"], "objects": city}
    out["BgMountain_hd"] = {
        "resolution": "iPhone4", "atlases": ["compressable2_hd"],
        "objects": [_sprite(n, f, x, y, w, h) for n, f, x, y, w, h, _, _ in MOUNTAINS]}
    return out
