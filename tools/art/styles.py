"""The shared looks: rounded buttons, discs, panels, stars, rings and glows."""

import math
import random

from art.svg import *  # noqa: F401,F403  (palette and shapes)
from art import svg as S

# Button bodies: top, middle, bottom colours and the rim.
BUTTON = {
    "gold": ("#ffe08a", "#f7b544", "#d9792a", "#fff2c2"),
    "teal": ("#6ee3e6", "#22a4bd", "#0f6a8a", "#b8fbff"),
    "indigo": ("#4a51b8", "#2d3488", "#1c2162", "#9ea4ff"),
    "violet": ("#a58cff", "#6e52d6", "#4b34a6", "#d9ceff"),
    "rose": ("#ffa0ae", "#e8607a", "#b83a5a", "#ffd3da"),
    "white": ("#ffffff", "#f2f2f8", "#d6d6e4", "#ffffff"),
    "grey": ("#b9b6d6", "#8f8bb8", "#6a6694", "#e3e0ff"),
    "social": ("#5f7fc4", "#3a5a9c", "#263f74", "#a9bdf0"),
    "social_dark": ("#4a68a8", "#2c4680", "#1c305c", "#8ea3d8"),
    "light": ("#ffffff", "#f3f6ff", "#dfe6f7", "#ffffff"),
    "light_dark": ("#e9edf8", "#dce2f2", "#c9d1e8", "#ffffff"),
    "glass": ("#2a3180", "#1a1f5c", "#10143f", "#8f97ff"),
}


def capsule(s, x, y, w, h, style="gold", r=None, rim=True, shine=True, opacity=1.0):
    top, mid, bot, edge = BUTTON[style]
    if r is None:
        r = h / 2
    body = s.lin([(0, top), (0.5, mid), (1, bot)])
    items = [rect(x, y, w, h, r, fill=body, opacity=opacity if opacity < 1 else None)]
    if shine:
        hi = s.lin([(0, S.WHITE, 0.55), (1, S.WHITE, 0.0)])
        ih = h * 0.42
        inset = min(r * 0.55, w * 0.2)
        items.append(rect(x + inset, y + h * 0.07, w - 2 * inset, ih, min(ih / 2, r), fill=hi))
    if rim:
        items.append(rect(x + 1, y + 1, w - 2, h - 2, max(r - 1, 0), fill="none", stroke=edge,
                          stroke_width=2, stroke_opacity=0.75))
    s.add(*items)


def disc(s, cx, cy, r, style="indigo", rim_color=S.GOLD, rim_w=None, shine=True):
    top, mid, bot, edge = BUTTON[style]
    body = s.rad([(0, top), (0.6, mid), (1, bot)], cx=0.5, cy=0.35, r=0.75)
    s.add(circle(cx, cy, r, fill=body))
    if shine:
        hi = s.lin([(0, S.WHITE, 0.45), (1, S.WHITE, 0)])
        s.add(ellipse(cx, cy - r * 0.45, r * 0.62, r * 0.38, fill=hi))
    if rim_color:
        w = rim_w if rim_w else max(2.0, r * 0.07)
        s.add(circle(cx, cy, r - w / 2, fill="none", stroke=rim_color, stroke_width=w,
                     stroke_opacity=0.9))


def halo(s, cx, cy, r, color, opacity=0.6):
    g = s.rad([(0, color, opacity), (0.45, color, opacity * 0.45), (1, color, 0)])
    s.add(circle(cx, cy, r, fill=g))


def panel(s, x, y, w, h, r, style="dark", rim=True):
    if style == "light":
        fill = s.lin([(0, "#ffffff"), (0.6, "#f6f4ff"), (1, "#e6e2fb")])
        s.add(rect(x, y, w, h, r, fill=fill))
        if rim:
            s.add(rect(x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5, fill="none", stroke="#cfc6ff",
                       stroke_width=3))
            s.add(rect(x + 6, y + 6, w - 12, h - 12, max(r - 6, 2), fill="none", stroke=S.GOLD,
                       stroke_width=1.5, stroke_opacity=0.55))
    elif style == "dark":
        fill = s.lin([(0, "#262d80", 0.92), (1, "#0e1240", 0.92)])
        s.add(rect(x, y, w, h, r, fill=fill))
        if rim:
            s.add(rect(x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5, fill="none", stroke="#8f97ff",
                       stroke_width=3, stroke_opacity=0.55))
            hl = s.lin([(0, S.WHITE, 0), (0.5, S.WHITE, 0.5), (1, S.WHITE, 0)], x2=1, y2=0)
            s.add(rect(x + r, y + 3, w - 2 * r, 2, 1, fill=hl))
    elif style == "glass":
        fill = s.lin([(0, "#1c2266", 0.72), (1, "#0a0e33", 0.72)])
        s.add(rect(x, y, w, h, r, fill=fill))
        if rim:
            s.add(rect(x + 1, y + 1, w - 2, h - 2, r - 1, fill="none", stroke="#aab0ff",
                       stroke_width=2, stroke_opacity=0.45))


def star(s, cx, cy, R, style="gold", glow=True, ri=None):
    """A rounded five-pointed star; style is a colour set of STAR."""
    light, mid, dark, rimc = STAR[style]
    if ri is None:
        ri = R * 0.5
    if glow:
        s.add(path(star_d(cx, cy, R * 0.96, ri, soft=0.3), fill=mid, opacity=0.55,
                   filter=s.blur(R * 0.09)))
    body = s.rad([(0, light), (0.55, mid), (1, dark)], cx=0.5, cy=0.42, r=0.62)
    s.add(path(star_d(cx, cy, R * 0.9, ri * 0.9), fill=body, stroke=rimc, stroke_width=max(1, R * 0.04),
               stroke_opacity=0.8, stroke_linejoin="round"))
    hi = s.lin([(0, S.WHITE, 0.6), (1, S.WHITE, 0)])
    s.add(path(star_d(cx, cy - R * 0.12, R * 0.5, ri * 0.45), fill=hi))


STAR = {
    "gold": ("#fff6c9", "#ffc94d", "#e58a23", "#fff0b0"),
    "empty": ("#3b3f8f", "#262a6b", "#171a4a", "#7b80d8"),
    "dim": ("#4d4f9a", "#33367a", "#22245a", "#8a8ee0"),
    "green": ("#e2ffe9", "#6fe8a2", "#1c9e63", "#d6ffe4"),
    "teal": ("#e0fdff", "#5fdbe2", "#178aa8", "#d5fbff"),
    "rose": ("#ffe3e8", "#ff8497", "#cf4563", "#ffd5dc"),
    "purple": ("#f1e6ff", "#c79bff", "#7a46d8", "#eadbff"),
    "yellow": ("#fffbe0", "#ffe27a", "#f0a22b", "#fff3bf"),
    "red": ("#ffe6e6", "#ff7b7b", "#d63a52", "#ffd8d8"),
    "blue": ("#e6f8ff", "#74d6ff", "#2a80d6", "#d8f3ff"),
    "white": ("#ffffff", "#f4f1ff", "#cfc9f0", "#ffffff"),
}


def sparkle(s, cx, cy, R, color=S.CREAM, glow=True, waist=0.16):
    if glow:
        halo(s, cx, cy, R * 0.9, color, 0.55)
    s.add(path(sparkle_d(cx, cy, R, waist), fill=color))
    s.add(circle(cx, cy, R * 0.14, fill=S.WHITE))


def ring(s, cx, cy, r, color, light, width, sparkles=8, glow=True, phase=0.0):
    """A glowing ring with small twinkles around it (the border of a note star)."""
    if glow:
        s.add(circle(cx, cy, r, fill="none", stroke=color, stroke_width=width * 2.2,
                     stroke_opacity=0.45, filter=s.blur(width * 0.7)))
    s.add(circle(cx, cy, r, fill="none", stroke=color, stroke_width=width))
    s.add(circle(cx, cy, r, fill="none", stroke=light, stroke_width=width * 0.35, stroke_opacity=0.9))
    for i in range(sparkles):
        a = math.radians(phase + i * 360.0 / sparkles)
        big = i % 2 == 0
        R = width * (1.9 if big else 1.2)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        s.add(path(sparkle_d(x, y, R, 0.2), fill=light))


def starfield(s, x, y, w, h, count, seed, rmin=0.6, rmax=1.8, color=S.CREAM, sparkles=0,
              alpha=(0.35, 1.0), fade_to=None):
    rnd = random.Random(seed)
    items = []
    for _ in range(count):
        px, py = x + rnd.random() * w, y + rnd.random() * h
        rr = rmin + (rmax - rmin) * rnd.random() ** 2.5
        a = alpha[0] + (alpha[1] - alpha[0]) * rnd.random()
        if fade_to is not None:
            a *= max(0.0, 1.0 - (py - y) / (fade_to - y)) if py < fade_to else 0.0
        if a <= 0.02:
            continue
        col = color if rnd.random() < 0.7 else rnd.choice([S.GOLD_L, "#cfe9ff", S.MIST])
        items.append(circle(round(px, 1), round(py, 1), round(rr, 2), fill=col, opacity=round(a, 2)))
    s.add(*items)
    for _ in range(sparkles):
        px, py = x + rnd.random() * w, y + rnd.random() * h * (0.8 if fade_to else 1)
        sparkle(s, px, py, 4 + rnd.random() * 6, S.CREAM)


def text(s, x, y, txt, size, color=S.WHITE, weight="bold", anchor="middle", opacity=None,
         stroke=None):
    # y is the middle of the capitals: the baseline lies 0.36 em below it in Lato
    a = dict(x=x, y=y + size * 0.36, font_family="Lato", font_size=size, font_weight=weight,
             fill=color, text_anchor=anchor, opacity=opacity)
    if stroke:
        a.update(stroke=stroke[0], stroke_width=stroke[1], paint_order="stroke",
                 stroke_linejoin="round")
    s.add(f"<text {S.attrs(a)}>{txt}</text>")


def icon(s, name, cx, cy, size, color=S.WHITE, shadow=True, color2=S.INDIGO):
    if shadow:
        s.add(place(glyph(name, S.NAVY, S.NAVY), cx - size / 2, cy - size / 2 + size * 0.04, size,
                    opacity=0.35, filter=s.blur(size * 0.03)))
    s.add(place(glyph(name, color, color2), cx - size / 2, cy - size / 2, size))


def gem(s, cx, cy, size):
    """The gem currency: a rounded crystal, teal with a gold sparkle."""
    w, h = size * 0.9, size * 0.8
    x0, y0 = cx - w / 2, cy - h / 2 + size * 0.02
    top = y0 + h * 0.32
    outline = [(x0 + w * 0.22, y0), (x0 + w * 0.78, y0), (x0 + w, top), (cx, y0 + h), (x0, top)]
    s.add(path(rounded_poly_d(outline, 0.12), fill=s.lin([(0, "#aef6ff"), (0.5, "#36c2d8"),
                                                           (1, "#136f9c")]),
               stroke="#e6fdff", stroke_width=max(1, size * 0.035), stroke_linejoin="round"))
    s.add(path(poly_d([(x0 + w * 0.22, y0), (x0 + w * 0.36, top), (cx, y0)]), fill=S.WHITE,
               opacity=0.45))
    s.add(path(poly_d([(x0 + w * 0.36, top), (cx, y0 + h), (x0 + w * 0.64, top)]),
               fill="#0e5a86", opacity=0.35))
    s.add(path(poly_d([(x0, top), (x0 + w, top)], close=False), fill="none", stroke="#e6fdff",
               stroke_width=max(1, size * 0.03), opacity=0.7))
    s.add(path(sparkle_d(x0 + w * 0.8, y0 + h * 0.12, size * 0.16), fill=S.GOLD_L))


def mountain_d(x0, base, w, peaks, rnd=None):
    """A soft mountain ridge: peaks is a list of (fraction of width, height)."""
    pts = [(x0, base)]
    for fx, hh in peaks:
        pts.append((x0 + w * fx, base - hh))
    pts.append((x0 + w, base))
    d = f"M{fmt(x0)},{fmt(base)}"
    # Smooth through the midpoints so that every peak is rounded.
    for i in range(1, len(pts) - 1):
        px, py = pts[i]
        nx, ny = pts[i + 1]
        mx, my = (px + nx) / 2, (py + ny) / 2
        if i == len(pts) - 2:
            mx, my = nx, ny
        d += f" Q{fmt(px)},{fmt(py)} {fmt(mx)},{fmt(my)}"
    return d + " Z"
