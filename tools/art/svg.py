"""Small SVG writer with the shared palette, gradients, glow and icon glyphs.

Every picture of the game is drawn from these pieces so that one change of
palette or shape carries through the whole set.
"""

import math

# One palette: a night sky over water.
NAVY = "#0a0f33"
NAVY_D = "#060922"
INDIGO = "#1b2163"
INDIGO_L = "#2c3488"
VIOLET = "#4a3d9e"
VIOLET_L = "#7d6fd6"
LAVENDER = "#c4bdff"
MIST = "#e9e6ff"
TEAL = "#2091aa"
TEAL_L = "#52d3dc"
TEAL_D = "#0c5770"
GOLD = "#ffd36e"
GOLD_L = "#fff0b8"
GOLD_D = "#eea43a"
AMBER = "#d9772a"
CREAM = "#fff7e0"
WHITE = "#ffffff"
ROSE = "#ff8497"
ROSE_D = "#cf4563"
GREEN = "#6fe8a2"
GREEN_D = "#1c9e63"
PURPLE = "#c79bff"
PURPLE_D = "#7a46d8"
YELLOW = "#ffe27a"
YELLOW_D = "#f0a22b"
BLUE = "#74d6ff"
BLUE_D = "#2a80d6"
RED = "#ff7b7b"
RED_D = "#d63a52"
SOCIAL = "#2e4c8a"  # the social-network colour (46, 76, 138)
SOCIAL_L = "#4a6cb3"
EMAIL = "#018dae"  # the e-mail text colour (1, 141, 174)


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def attrs(a):
    out = []
    for k, v in a.items():
        if v is None:
            continue
        out.append(f'{k.rstrip("_").replace("_", "-")}="{fmt(v)}"')
    return " ".join(out)


def el(tag, **a):
    return f"<{tag} {attrs(a)}/>"


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0

    def uid(self, prefix):
        self.n += 1
        return f"{prefix}{self.n}"

    def add(self, *items):
        self.body.extend(items)

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            out.append(f'<stop offset="{fmt(off)}" stop-color="{col}" stop-opacity="{fmt(op)}"/>')
        return "".join(out)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self.uid("l")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        self.defs.append(
            f'<linearGradient id="{gid}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" '
            f'y2="{fmt(y2)}"{units}>{self._stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        gid = self.uid("r")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        f = ""
        if fx is not None:
            f = f' fx="{fmt(fx)}" fy="{fmt(fy)}"'
        self.defs.append(
            f'<radialGradient id="{gid}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}"{f}{units}>'
            f"{self._stops(stops)}</radialGradient>")
        return f"url(#{gid})"

    def blur(self, sd):
        fid = self.uid("b")
        self.defs.append(
            f'<filter id="{fid}" x="-60%" y="-60%" width="220%" height="220%">'
            f'<feGaussianBlur stdDeviation="{fmt(sd)}"/></filter>')
        return f"url(#{fid})"

    def clip(self, shape):
        cid = self.uid("c")
        self.defs.append(f'<clipPath id="{cid}">{shape}</clipPath>')
        return f"url(#{cid})"

    def text(self):
        return (
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
            f'viewBox="0 0 {self.w} {self.h}">\n'
            f'<defs>{"".join(self.defs)}</defs>\n' + "\n".join(self.body) + "\n</svg>\n")


# ---- shapes ---------------------------------------------------------------

def rect(x, y, w, h, r=0, **a):
    return el("rect", x=x, y=y, width=w, height=h, rx=r if r else None, **a)


def circle(cx, cy, r, **a):
    return el("circle", cx=cx, cy=cy, r=r, **a)


def ellipse(cx, cy, rx, ry, **a):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **a)


def path(d, **a):
    return el("path", d=d, **a)


def group(items, **a):
    return f"<g {attrs(a)}>" + "".join(items) + "</g>"


def star_points(cx, cy, R, ri, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        ang = math.radians(rot + i * 180.0 / n)
        rr = R if i % 2 == 0 else ri
        pts.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
    return pts


def poly_d(pts, close=True):
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)
    return d + (" Z" if close else "")


def rounded_poly_d(pts, k=0.28):
    """A closed polygon whose corners are cut into quadratic curves (soft tips)."""
    n = len(pts)
    d = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        a = (p1[0] + (p0[0] - p1[0]) * k, p1[1] + (p0[1] - p1[1]) * k)
        b = (p1[0] + (p2[0] - p1[0]) * k, p1[1] + (p2[1] - p1[1]) * k)
        d.append(("M" if i == 0 else "L") + f"{fmt(a[0])},{fmt(a[1])}")
        d.append(f"Q{fmt(p1[0])},{fmt(p1[1])} {fmt(b[0])},{fmt(b[1])}")
    return " ".join(d) + " Z"


def star_d(cx, cy, R, ri=None, n=5, rot=-90.0, soft=0.22):
    if ri is None:
        ri = R * 0.5
    return rounded_poly_d(star_points(cx, cy, R, ri, n, rot), soft)


def sparkle_d(cx, cy, R, waist=0.18):
    """A four-pointed twinkle with concave sides."""
    w = R * waist
    return (f"M{fmt(cx)},{fmt(cy - R)} Q{fmt(cx + w)},{fmt(cy - w)} {fmt(cx + R)},{fmt(cy)} "
            f"Q{fmt(cx + w)},{fmt(cy + w)} {fmt(cx)},{fmt(cy + R)} "
            f"Q{fmt(cx - w)},{fmt(cy + w)} {fmt(cx - R)},{fmt(cy)} "
            f"Q{fmt(cx - w)},{fmt(cy - w)} {fmt(cx)},{fmt(cy - R)} Z")


def heart_d(cx, cy, s):
    # a heart in a box of side s centred on (cx, cy)
    def p(x, y):
        return f"{fmt(cx + (x - 50) * s / 100)},{fmt(cy + (y - 50) * s / 100)}"
    return (f"M{p(50, 88)} C{p(18, 64)} {p(4, 44)} {p(10, 28)} C{p(16, 12)} {p(40, 8)} {p(50, 26)} "
            f"C{p(60, 8)} {p(84, 12)} {p(90, 28)} C{p(96, 44)} {p(82, 64)} {p(50, 88)} Z")


def arc_d(cx, cy, r, a0, a1):
    """An open arc from angle a0 to a1 (degrees, clockwise on screen)."""
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return f"M{fmt(x0)},{fmt(y0)} A{fmt(r)},{fmt(r)} 0 {large} 1 {fmt(x1)},{fmt(y1)}"


# ---- glyphs: white icons drawn in a 100 x 100 box -------------------------

def _st(c, w):
    return dict(fill="none", stroke=c, stroke_width=w, stroke_linecap="round",
                stroke_linejoin="round")


def glyph(name, c=WHITE, c2=INDIGO):
    s = _st(c, 11)
    if name == "pause":
        return rect(26, 20, 17, 60, 6, fill=c) + rect(57, 20, 17, 60, 6, fill=c)
    if name == "play":
        return path("M36,22 L78,50 L36,78 Z", fill=c, stroke=c, stroke_width=10,
                    stroke_linejoin="round")
    if name == "restart":
        cx, cy, r, a0, a1 = 50, 52, 27, 20.0, 300.0
        ex = cx + r * math.cos(math.radians(a1))
        ey = cy + r * math.sin(math.radians(a1))
        t = (math.cos(math.radians(a1 + 90)), math.sin(math.radians(a1 + 90)))
        nr = (math.cos(math.radians(a1)), math.sin(math.radians(a1)))
        head = [(ex + t[0] * 14, ey + t[1] * 14), (ex + nr[0] * 13, ey + nr[1] * 13),
                (ex - nr[0] * 13, ey - nr[1] * 13)]
        return (path(arc_d(cx, cy, r, a0, a1), **_st(c, 11)) +
                path(poly_d(head), fill=c, stroke=c, stroke_width=5, stroke_linejoin="round"))
    if name == "home":
        return (path("M18,50 L50,22 L82,50", **_st(c, 10)) +
                path("M30,46 V78 Q30,82 34,82 H44 V62 H56 V82 H66 Q70,82 70,78 V46 L50,29 Z",
                     fill=c, stroke=c, stroke_width=4, stroke_linejoin="round"))
    if name == "close":
        return path("M28,28 L72,72 M72,28 L28,72", **_st(c, 12))
    if name == "chevron_left":
        return path("M62,18 L32,50 L62,82", **_st(c, 13))
    if name == "arrow_right":
        return path("M20,50 H76 M54,28 L78,50 L54,72", **_st(c, 11))
    if name == "arrow_left":
        return path("M80,50 H24 M46,28 L22,50 L46,72", **_st(c, 11))
    if name == "arrow_down":
        return path("M50,16 V80 M28,58 L50,82 L72,58", **_st(c, 11))
    if name == "gear":
        pts = []
        teeth = 8
        for i in range(teeth * 4):
            ang = math.radians(i * 360.0 / (teeth * 4) - 90 + 360.0 / (teeth * 8))
            rr = 40 if (i % 4) in (1, 2) else 30
            pts.append((50 + rr * math.cos(ang), 50 + rr * math.sin(ang)))
        hole = f"M50,38 A12,12 0 1 0 50,62 A12,12 0 1 0 50,38 Z"
        return path(rounded_poly_d(pts, 0.18) + " " + hole, fill=c, fill_rule="evenodd")
    if name == "search":
        return circle(43, 43, 23, **_st(c, 10)) + path("M60,60 L80,80", **_st(c, 13))
    if name == "speaker":
        return (path("M18,40 H32 L52,22 V78 L32,60 H18 Z", fill=c, stroke=c, stroke_width=5,
                     stroke_linejoin="round") +
                path(arc_d(52, 50, 16, -50, 50), **_st(c, 7)) +
                path(arc_d(52, 50, 29, -50, 50), **_st(c, 7)))
    if name == "clock":
        return (circle(50, 50, 36, **_st(c, 9)) +
                path("M50,50 V28 M50,50 L66,60", **_st(c, 9)))
    if name == "note":
        return (ellipse(33, 72, 13, 10, fill=c, transform="rotate(-20 33 72)") +
                ellipse(71, 64, 13, 10, fill=c, transform="rotate(-20 71 64)") +
                path("M44,70 V24 L82,16 V62", **_st(c, 8)) +
                path("M44,26 L82,18 L82,30 L44,38 Z", fill=c, stroke=c, stroke_width=4,
                     stroke_linejoin="round"))
    if name == "headphones":
        return (path("M22,62 V52 A28,28 0 0 1 78,52 V62", **_st(c, 9)) +
                rect(14, 54, 18, 30, 8, fill=c) + rect(68, 54, 18, 30, 8, fill=c))
    if name == "book":
        return (path("M50,28 Q34,18 14,22 V76 Q34,72 50,82 Q66,72 86,76 V22 Q66,18 50,28 Z",
                     fill=c, stroke=c, stroke_width=4, stroke_linejoin="round") +
                path("M50,30 V80", fill="none", stroke=c2, stroke_width=4, stroke_linecap="round"))
    if name == "share":
        return (path("M30,50 L70,26 M30,50 L70,74", **_st(c, 8)) +
                circle(30, 50, 13, fill=c) + circle(70, 26, 13, fill=c) + circle(70, 74, 13, fill=c))
    if name == "trophy":
        return (path("M30,18 H70 V40 A20,20 0 0 1 30,40 Z", fill=c, stroke=c, stroke_width=4,
                     stroke_linejoin="round") +
                path("M30,26 H18 Q18,46 34,48 M70,26 H82 Q82,46 66,48", **_st(c, 7)) +
                path("M50,60 V72 M34,82 H66", **_st(c, 10)) + rect(38, 70, 24, 10, 3, fill=c))
    if name == "user":
        return (circle(50, 34, 17, fill=c) +
                path("M18,86 Q18,56 50,56 Q82,56 82,86 Z", fill=c))
    if name == "users":
        return (circle(66, 32, 13, fill=c, opacity=0.7) +
                path("M46,74 Q46,52 66,52 Q88,52 88,74 Z", fill=c, opacity=0.7) +
                circle(40, 38, 16, fill=c) + path("M12,86 Q12,58 40,58 Q68,58 68,86 Z", fill=c))
    if name == "globe":
        return (circle(50, 50, 34, **_st(c, 7)) + ellipse(50, 50, 14, 34, **_st(c, 6)) +
                path("M18,38 H82 M18,62 H82", **_st(c, 6)))
    if name == "mail":
        return (rect(14, 26, 72, 50, 8, fill=c) +
                path("M18,32 L50,56 L82,32", fill="none", stroke=c2, stroke_width=6,
                     stroke_linecap="round", stroke_linejoin="round"))
    if name == "heart":
        return path(heart_d(50, 52, 84), fill=c)
    if name == "pencil":
        return group([rect(40, 12, 20, 58, 4, fill=c), path("M40,74 L50,92 L60,74 Z", fill=c),
                      rect(40, 12, 20, 10, 4, fill=GOLD_D)], transform="rotate(45 50 50)")
    if name == "menu":
        return path("M22,30 H78 M22,50 H78 M22,70 H78", **_st(c, 10))
    if name == "f":
        return path("M60,18 Q42,16 42,34 V84 M28,48 H62", **_st(c, 12))
    if name == "gplus":
        g = arc_d(40, 50, 26, -40, 290)
        return (path(g, **_st(c, 10)) + path("M40,52 H64 V56", **_st(c, 9)) +
                path("M80,28 V48 M70,38 H90", **_st(c, 7)))
    if name == "star":
        return path(star_d(50, 53, 44, 20), fill=c)
    if name == "podium":
        return (rect(12, 52, 24, 32, 4, fill=c, opacity=0.8) + rect(38, 34, 24, 50, 4, fill=c) +
                rect(64, 60, 24, 24, 4, fill=c, opacity=0.8) +
                path(star_d(50, 16, 11, 5), fill=c))
    raise KeyError(name)


def place(inner, x, y, size, **a):
    """Puts a 100-unit glyph into a box of the given size at (x, y)."""
    s = size / 100.0
    return f'<g transform="translate({fmt(x)},{fmt(y)}) scale({fmt(s)})" {attrs(a)}>{inner}</g>'
