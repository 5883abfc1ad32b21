"""Every picture of the game: its size and how it is drawn.

PICTURES maps a picture's name (its file name) to (width, height, draw), where
draw(svg) paints into an art.svg.Svg of that size. Sizes are pixels of the
960 x 640 design, the scale of the "_hd" resources.
"""

import math
import random

from art import svg as S
from art.styles import *  # noqa: F401,F403
from art.scenery import SCENERY_PARTS, draw_part

PICTURES = {}


def pic(names, w, h):
    if isinstance(names, str):
        names = [names]

    def reg(fn):
        for n in names:
            PICTURES[n] = (w, h, fn)
        return fn
    return reg


# ---- buttons -------------------------------------------------------------

def simple_capsule(names, w, h, style):
    @pic(names, w, h)
    def _(s):
        capsule(s, 2, 2, w - 4, h - 4, style)


simple_capsule("bt_practice_bkg.png", 171, 55, "teal")
simple_capsule("btn_cancel.png", 151, 56, "rose")
simple_capsule("btn_change_difficulty_bg.png", 308, 55, "violet")
simple_capsule("btn_connect_white.png", 700, 120, "white")
simple_capsule("btn_myfriends_bg.png", 290, 62, "glass")
simple_capsule("btn_myfriends_bg_active.png", 290, 62, "teal")
simple_capsule("btn_next.png", 200, 60, "gold")
simple_capsule("button_play.png", 200, 62, "gold")
simple_capsule("default_btn_bkg.png", 200, 56, "white")
simple_capsule("btn_pratice.png", 180, 56, "teal")
simple_capsule("btn_no.png", 170, 62, "grey")
simple_capsule("btn_yes.png", 230, 62, "teal")
simple_capsule("btn_facebook_bg.png", 440, 72, "social_dark")
simple_capsule("btn_email_bg.png", 440, 72, "light_dark")
simple_capsule("search_background.png", 400, 56, "glass")


@pic("btn_email.png", 440, 72)
def _(s):
    capsule(s, 2, 2, 436, 68, "light")
    s.add(rect(3, 3, 434, 66, 33, fill="none", stroke=S.EMAIL, stroke_width=2.5, stroke_opacity=0.7))
    icon(s, "mail", 44, 36, 38, S.EMAIL, shadow=False)


@pic("btn_facebook.png", 440, 72)
def _(s):
    capsule(s, 2, 2, 436, 68, "social")
    icon(s, "f", 42, 36, 40)


def badge_capsule(name, glyph_name):
    @pic(name, 240, 64)
    def _(s):
        capsule(s, 2, 2, 236, 60, "teal")
        disc(s, 33, 32, 24, "gold", rim_color=S.CREAM, rim_w=2)
        icon(s, glyph_name, 33, 32, 28, S.INDIGO, shadow=False, color2=S.GOLD)


badge_capsule("btn_credits.png", "star")
badge_capsule("btn_feedback.png", "mail")


@pic("btn_fshare.png", 160, 60)
def _(s):
    capsule(s, 2, 2, 156, 56, "violet")
    icon(s, "share", 34, 30, 30)


@pic("btn_leaderboard.png", 160, 60)
def _(s):
    capsule(s, 2, 2, 156, 56, "violet")
    icon(s, "podium", 80, 29, 40)


@pic("btn_style_basic_b.png", 40, 56)
def _(s):
    # The stretched middle of a two-cap button: no side edges, so it tiles.
    top, mid, bot, edge = BUTTON["white"]
    s.add(rect(0, 2, 40, 52, fill=s.lin([(0, top), (0.5, mid), (1, bot)])))
    s.add(rect(0, 6, 40, 22, fill=s.lin([(0, S.WHITE, 0.55), (1, S.WHITE, 0)])))
    s.add(rect(0, 2, 40, 2, fill=edge, opacity=0.75))
    s.add(rect(0, 52, 40, 2, fill=edge, opacity=0.75))


@pic("btn_avarta_edit.png", 61, 61)
def _(s):
    disc(s, 30.5, 30.5, 28.5, "gold", rim_color=S.CREAM, rim_w=2.5)
    icon(s, "pencil", 30.5, 30.5, 34)


@pic("btn_back.png", 21, 35)
def _(s):
    d = "M16,4 L5,17.5 L16,31"
    s.add(path(d, fill="none", stroke=S.LAVENDER, stroke_width=6, stroke_linecap="round",
               stroke_linejoin="round", opacity=0.5, filter=s.blur(1.2)))
    s.add(path(d, fill="none", stroke=S.WHITE, stroke_width=4.5, stroke_linecap="round",
               stroke_linejoin="round"))


@pic("btn_change_difficulty_star.png", 25, 24)
def _(s):
    star(s, 12.5, 12.5, 11.5, "gold", glow=False)


def round_button(name, size, glyph_name, glyph_size, style="indigo", rim=S.GOLD):
    @pic(name, size, size)
    def _(s):
        c = size / 2
        halo(s, c, c, c, S.LAVENDER, 0.35)
        disc(s, c, c, c * 0.88, style, rim_color=rim)
        icon(s, glyph_name, c, c, glyph_size)


round_button("btn_close.png", 106, "close", 46)
round_button("bt_pause.png", 83, "pause", 34)
round_button("btnHome.png", 83, "home", 40)


@pic("btn_later_icon.png", 48, 48)
def _(s):
    disc(s, 24, 24, 22, "teal", rim_color=S.WHITE, rim_w=2)
    icon(s, "arrow_right", 24, 24, 28)


@pic("btn_back_icon.png", 48, 48)
def _(s):
    disc(s, 24, 24, 22, "teal", rim_color=S.WHITE, rim_w=2)
    icon(s, "arrow_left", 24, 24, 28)


@pic("btn_remove_name.png", 40, 40)
def _(s):
    s.add(circle(20, 20, 17, fill=S.WHITE, opacity=0.22))
    s.add(circle(20, 20, 17, fill="none", stroke=S.WHITE, stroke_width=1.5, opacity=0.5))
    icon(s, "close", 20, 20, 22, shadow=False)


@pic("float_button.png", 88, 88)
def _(s):
    halo(s, 44, 44, 44, S.GOLD, 0.4)
    disc(s, 44, 44, 38, "gold", rim_color=S.CREAM, rim_w=2.5)


@pic("shape_background.png", 80, 80)
def _(s):
    halo(s, 40, 40, 40, S.TEAL_L, 0.35)
    disc(s, 40, 40, 34, "teal", rim_color=S.WHITE, rim_w=2)


for _n, _g in (("float_icon_back.png", "arrow_left"), ("float_icon_close.png", "close"),
               ("float_icon_menu.png", "menu"), ("shape_closebtt.png", "close"),
               ("shape_menu.png", "menu"), ("back.png", "arrow_left"),
               ("search_icon.png", "search"), ("setting_icon.png", "gear"),
               ("btn_facebook_icon.png", "f"), ("icon_g_plus.png", "gplus"),
               ("icon_allplayer.png", "globe"), ("icon_myfriends.png", "users")):
    def _mk(g):
        def draw(s):
            icon(s, g, s.w / 2, s.h / 2, s.w * 0.95)
        return draw
    _sz = 48 if _n == "setting_icon.png" else 40
    pic(_n, _sz, _sz)(_mk(_g))


@pic("headphone_icon.png", 44, 44)
def _(s):
    icon(s, "headphones", 22, 22, 42, "#bdb4e6")


@pic("btn_songbook_icon.png", 48, 48)
def _(s):
    icon(s, "book", 24, 24, 46, S.CREAM)


@pic("btn_icon_restart.png", 64, 64)
def _(s):
    icon(s, "restart", 32, 32, 60)


@pic("btn_icon_resume.png", 64, 64)
def _(s):
    icon(s, "play", 34, 32, 58)


@pic("btn_icon_songbook.png", 64, 64)
def _(s):
    icon(s, "book", 32, 32, 60, S.CREAM)


@pic("icon_mute.png", 48, 48)
def _(s):
    s.add(circle(24, 24, 22, fill=S.NAVY, opacity=0.45))
    s.add(circle(24, 24, 22, fill="none", stroke=S.WHITE, stroke_width=1.5, opacity=0.55))
    icon(s, "speaker", 23, 24, 30, shadow=False)


@pic("icon_clock.png", 56, 56)
def _(s):
    s.add(circle(28, 28, 25, fill=s.rad([(0, S.CREAM), (1, S.GOLD)]), stroke=S.GOLD_D, stroke_width=3))
    s.add(path("M28,28 V14 M28,28 L37,33", fill="none", stroke=S.INDIGO, stroke_width=4,
               stroke_linecap="round"))
    s.add(circle(28, 28, 3, fill=S.INDIGO))


@pic("icon_music-note.png", 56, 56)
def _(s):
    s.add(place(glyph("note", S.INDIGO), 2, 3, 52, opacity=0.5, filter=s.blur(1.5)))
    s.add(place(glyph("note", "#f6b94a"), 2, 2, 52))


def star_icon(name, size, style="gold", glow=True):
    @pic(name, size[0], size[1])
    def _(s):
        star(s, s.w / 2, s.h / 2 + s.h * 0.03, min(s.w, s.h) / 2 - 1, style, glow=glow)


star_icon("icon_star.png", (32, 32))
star_icon("icon_star_score_leaderboard.png", (28, 28))
star_icon("star_full.png", (140, 134))
star_icon("star_empty.png", (140, 134), "empty", glow=False)
star_icon("star_active.png", (24, 23))
star_icon("star_inactive.png", (24, 23), "dim", glow=False)
star_icon("loading_star_done.png", (160, 152))
star_icon("loading_star_undone.png", (160, 152), "empty", glow=False)
star_icon("icon_level_star_easy.png", (56, 54), "teal")
star_icon("icon_level_star_medium.png", (56, 54), "gold")
star_icon("icon_level_star_hard.png", (56, 54), "rose")
star_icon("icon_level_star_in-activer.png", (56, 54), "empty", glow=False)


@pic("icon_zirvo_big.png", 60, 60)
def _(s):
    gem(s, 30, 30, 56)


@pic("icon_zirvo_small.png", 30, 30)
def _(s):
    gem(s, 15, 15, 28)


def medal(name, face, dark):
    @pic(name, 44, 50)
    def _(s):
        s.add(path("M12,2 H20 L26,20 H18 Z", fill=S.TEAL))
        s.add(path("M32,2 H24 L18,20 H26 Z", fill=S.ROSE_D))
        s.add(circle(22, 32, 16, fill=s.rad([(0, S.WHITE), (0.4, face), (1, dark)], cy=0.35),
                     stroke=dark, stroke_width=2))
        s.add(path(star_d(22, 32.5, 9, 4.3), fill=S.WHITE, opacity=0.75))


medal("icon_medal_gold.png", "#ffcf55", "#c47a1c")
medal("icon_medal_silver.png", "#d9ddf0", "#8087a8")
medal("icon_medal_bronze.png", "#e8a06a", "#9a5530")


@pic("indicator_icon.png", 64, 64)
def _(s):
    for i in range(8):
        a = math.radians(-90 + i * 45)
        x, y = 32 + 22 * math.cos(a), 32 + 22 * math.sin(a)
        col = S.TEAL if i < 4 else S.VIOLET
        s.add(circle(x, y, 3 + i * 0.6, fill=col, opacity=0.25 + 0.75 * (i + 1) / 8))


@pic(["info_bg.png"], 320, 190)
def _(s):
    clip = s.clip(path("M0,0 H320 V166 Q320,190 296,190 H24 Q0,190 0,166 Z"))
    s.add(group([rect(0, 0, 320, 190, fill=s.lin([(0, S.NAVY, 0), (0.35, S.NAVY, 0.7),
                                                  (1, S.NAVY_D, 0.92)]))], clip_path=clip))
    s.add(rect(30, 40, 260, 1.5, fill=s.lin([(0, S.GOLD, 0), (0.5, S.GOLD, 0.6), (1, S.GOLD, 0)],
                                            x2=1, y2=0)))


def text_picture(name, txt, w=240):
    @pic(name, w, 36)
    def _(s):
        text(s, w / 2, 18, txt, 22, S.CREAM, stroke=(S.NAVY, 3))


text_picture("keo_de_cap_nhat.png", "Pull to refresh")
text_picture("tha_de_cap_nhat.png", "Release to refresh")
text_picture("dang_cap_nhat.png", "Refreshing...")


@pic("mui_ten_cap_nhat.png", 30, 44)
def _(s):
    s.add(path("M15,4 V38 M4,27 L15,39 L26,27", fill="none", stroke=S.CREAM, stroke_width=5,
               stroke_linecap="round", stroke_linejoin="round"))


@pic("score_newrecord_panel.png", 300, 72)
def _(s):
    halo(s, 150, 36, 150, S.GOLD, 0.25)
    capsule(s, 14, 10, 272, 52, "gold")
    text(s, 150, 36, "New Record!", 28, S.INDIGO)
    sparkle(s, 26, 14, 9, S.WHITE, glow=False)
    sparkle(s, 276, 56, 7, S.WHITE, glow=False)


@pic("cover_avatar_musicnote.png", 128, 128)
def _(s):
    s.add(rect(2, 2, 124, 124, 18, fill=s.lin([(0, S.VIOLET_L), (0.55, S.VIOLET), (1, S.TEAL_D)],
                                            x1=0, y1=0, x2=1, y2=1)))
    s.add(rect(3, 3, 122, 122, 17, fill="none", stroke=S.LAVENDER, stroke_width=2, opacity=0.6))
    halo(s, 64, 62, 48, S.GOLD, 0.35)
    s.add(place(glyph("note", S.NAVY), 24, 26, 80, opacity=0.4, filter=s.blur(2)))
    s.add(place(glyph("note", S.GOLD_L), 24, 22, 80))
    sparkle(s, 100, 26, 7, S.CREAM, glow=False)
    sparkle(s, 24, 102, 5, S.CREAM, glow=False)


# ---- play screen ---------------------------------------------------------

RINGS = {
    "_bo_vien_xanh_cay.png": ("green", 109, 108),
    "bo_vien_do.png": ("red", 76, 82),
    "bo_vien_tim.png": ("purple", 98, 97),
    "bo_vien_vang.png": ("yellow", 87, 78),
    "bo_vien_xanh_cay.png": ("green", 82, 81),
    "bo_vien_xanh_duong.png": ("blue", 81, 80),
    "vien_xanh_duong.png": ("blue", 80, 80),
}

for _n, (_c, _w, _h) in RINGS.items():
    def _mk(c):
        def draw(s):
            light, mid, dark, rimc = STAR[c]
            r0 = min(s.w, s.h) / 2
            width = r0 * 0.085
            ring(s, s.w / 2, s.h / 2, r0 - width * 2.2, mid, light, width, sparkles=8)
        return draw
    pic(_n, _w, _h)(_mk(_c))

EFFECTS = {
    "bo_vien_do_effect.png": ("red", 79, 74),
    "bo_vien_sao_effect.png": ("gold", 81, 79),
    "bo_vien_tim_effect.png": ("purple", 85, 85),
    "bo_vien_vang_effect.png": ("yellow", 84, 79),
    "bo_vien_xanh_cay_effect.png": ("green", 81, 81),
    "bo_vien_xanh_duong_effect.png": ("blue", 77, 77),
}

for _n, (_c, _w, _h) in EFFECTS.items():
    def _mk(c, is_star):
        def draw(s):
            light, mid, dark, rimc = STAR[c]
            r0 = min(s.w, s.h) / 2
            cx, cy = s.w / 2, s.h / 2
            halo(s, cx, cy, r0, mid, 0.5)
            if is_star:
                s.add(path(star_d(cx, cy + 2, r0 * 0.78, r0 * 0.4, soft=0.3), fill=light,
                           opacity=0.8, filter=s.blur(r0 * 0.08)))
            else:
                s.add(circle(cx, cy, r0 * 0.68, fill="none", stroke=light, stroke_width=r0 * 0.14,
                             opacity=0.85, filter=s.blur(r0 * 0.07)))
        return draw
    pic(_n, _w, _h)(_mk(_c, _n == "bo_vien_sao_effect.png"))

NOTES = {"not_do.png": "red", "not_tim.png": "purple", "not_vang.png": "yellow",
         "not_xanh_cay.png": "green", "not_xanh_duong.png": "blue"}
for _n, _c in NOTES.items():
    star_icon(_n, (60, 60), _c)


@pic("bong_nuoc.png", 16, 16)
def _(s):
    s.add(path("M8,1.5 Q13.5,8 13.5,10.5 A5.5,5.5 0 0 1 2.5,10.5 Q2.5,8 8,1.5 Z",
               fill=s.lin([(0, "#e6fdff"), (1, S.TEAL_L)])))
    s.add(ellipse(6, 10, 1.5, 2.2, fill=S.WHITE, opacity=0.8))


@pic("btn_icon_bg_outside.png", 150, 150)
def _(s):
    halo(s, 75, 75, 75, S.LAVENDER, 0.3)
    disc(s, 75, 75, 66, "indigo", rim_color=S.GOLD, rim_w=4)
    s.add(circle(75, 75, 56, fill="none", stroke=S.LAVENDER, stroke_width=1.5, opacity=0.45))


@pic("btn_icon_bg_inside.png", 136, 136)
def _(s):
    halo(s, 68, 68, 68, S.GOLD_L, 0.75)


@pic("glow_not_tim.png", 64, 64)
def _(s):
    halo(s, 32, 32, 32, S.PURPLE, 0.85)
    s.add(circle(32, 32, 6, fill=S.WHITE, opacity=0.8, filter=s.blur(2.5)))


@pic("not_tiep_xuc.png", 96, 96)
def _(s):
    halo(s, 48, 48, 48, S.CREAM, 0.45)
    s.add(circle(48, 48, 30, fill="none", stroke=S.GOLD_L, stroke_width=3, opacity=0.9))
    s.add(circle(48, 48, 30, fill="none", stroke=S.GOLD, stroke_width=8, opacity=0.35,
                 filter=s.blur(3)))


@pic("note_special_end.png", 64, 64)
def _(s):
    halo(s, 32, 32, 32, S.TEAL_L, 0.6)
    s.add(circle(32, 32, 17, fill=s.rad([(0, S.WHITE), (0.5, "#c9f7fa"), (1, S.TEAL_L)], cy=0.4),
                 stroke=S.WHITE, stroke_width=2))
    s.add(path(sparkle_d(32, 32, 10), fill=S.WHITE, opacity=0.9))


@pic("note_special_main.png", 76, 76)
def _(s):
    halo(s, 38, 38, 38, S.GOLD, 0.7)
    s.add(circle(38, 38, 22, fill=s.rad([(0, S.WHITE), (0.5, S.GOLD_L), (1, S.GOLD)], cy=0.4),
                 stroke=S.WHITE, stroke_width=2.5))
    s.add(path(sparkle_d(38, 38, 15), fill=S.WHITE))


@pic("note_special_line.png", 64, 28)
def _(s):
    # Stretched along its width: the picture is the bar's cross-section only.
    s.add(rect(0, 0, 64, 28, fill=s.lin([(0, S.TEAL_L, 0), (0.25, S.TEAL_L, 0.45),
                                         (0.42, "#d9fbfd", 0.9), (0.5, S.WHITE, 1),
                                         (0.58, "#d9fbfd", 0.9), (0.75, S.TEAL_L, 0.45),
                                         (1, S.TEAL_L, 0)])))


@pic("score_background.png", 300, 70)
def _(s):
    fill = s.lin([(0, S.NAVY, 0.82), (0.6, S.INDIGO, 0.55), (1, S.INDIGO, 0)], x2=1, y2=0)
    s.add(path("M35,2 H300 V68 H35 A33,33 0 0 1 35,2 Z", fill=fill))
    rim = s.lin([(0, S.LAVENDER, 0.7), (0.7, S.LAVENDER, 0.25), (1, S.LAVENDER, 0)], x2=1, y2=0)
    s.add(path("M300,2.75 H35 A32.25,32.25 0 0 0 35,67.25 H300", fill="none", stroke=rim,
               stroke_width=1.5))


# ---- glows and sky -------------------------------------------------------

@pic("btn_collection_next_bg.png", 56, 75)
def _(s):
    s.add(rect(0, 0, 56, 75, fill=s.lin([(0, S.NAVY, 0.95), (0.55, S.NAVY, 0.6), (1, S.NAVY, 0)],
                                        x2=1, y2=0)))


@pic("btn_collection_next_icon.png", 20, 32)
def _(s):
    d = "M14,5 L5,16 L14,27"
    s.add(path(d, fill="none", stroke=S.WHITE, stroke_width=4.5, stroke_linecap="round",
               stroke_linejoin="round"))


def cloud(s, blobs, w, h, seed):
    """A soft cloud made of rounded blobs, lit from above by the moon."""
    shape = "".join(ellipse(x, y, rx, ry) for x, y, rx, ry in blobs)
    cid = s.clip(shape)
    s.add(group([ellipse(x, y, rx + 6, ry + 6, fill=S.LAVENDER) for x, y, rx, ry in blobs],
                opacity=0.12, filter=s.blur(10)))
    body = s.lin([(0, "#b3aef0", 0.6), (0.45, "#6c68c2", 0.42), (0.8, "#2f3382", 0.16),
                  (1, "#2f3382", 0)], user=True, x1=0, y1=0, x2=0, y2=h)
    inner = s.lin([(0, "#4f4ba6", 0.5), (0.75, "#262a72", 0.25), (1, "#262a72", 0)], user=True,
                  x1=0, y1=0, x2=0, y2=h)
    s.add(group([rect(0, 0, w, h, fill=body),
                 group([ellipse(x + 4, y + 10, rx * 0.98, ry * 0.98, fill=inner)
                        for x, y, rx, ry in blobs], filter=s.blur(3))],
                clip_path=cid))


def make_blobs(w, h, seed, n):
    rnd = random.Random(seed)
    blobs = []
    base = h * 0.78
    for i in range(n):
        fx = (i + 0.5) / n
        x = w * (0.1 + 0.8 * fx) + rnd.uniform(-12, 12)
        mid = 1 - abs(fx - 0.5) * 1.5
        rx = w * rnd.uniform(0.1, 0.15) * (0.8 + 0.4 * mid)
        ry = h * (0.16 + 0.28 * mid) * rnd.uniform(0.85, 1.1)
        y = base - ry * 0.55
        blobs.append((x, y, rx, ry))
    blobs.append((w / 2, base - h * 0.05, w * 0.42, h * 0.14))
    return blobs


@pic("may_1.png", 632, 289)
def _(s):
    cloud(s, make_blobs(632, 289, 11, 6), 632, 289, 11)


@pic("may_2.png", 763, 320)
def _(s):
    cloud(s, make_blobs(763, 320, 23, 7), 763, 320, 23)


@pic("may_3.png", 674, 340)
def _(s):
    cloud(s, make_blobs(674, 340, 37, 6), 674, 340, 37)


@pic("sao_1.png", 30, 29)
def _(s):
    sparkle(s, 15, 14.5, 13, S.CREAM)


@pic("sao_2.png", 47, 49)
def _(s):
    sparkle(s, 23.5, 24.5, 22, S.GOLD_L, waist=0.14)


def moon(s, cx, cy, r, halo_r, halo_a=0.5):
    halo(s, cx, cy, halo_r, S.GOLD_L, halo_a)
    s.add(circle(cx, cy, r, fill=s.rad([(0, "#fffdf3"), (0.6, "#fff0c4"), (1, "#f6d588")],
                                       cx=0.42, cy=0.4, r=0.62)))
    for dx, dy, rr in ((-0.3, -0.2, 0.2), (0.25, 0.18, 0.26), (-0.1, 0.42, 0.12),
                       (0.35, -0.35, 0.1)):
        s.add(circle(cx + dx * r, cy + dy * r, rr * r, fill="#e9c172", opacity=0.28))
    s.add(circle(cx, cy, r - 1, fill="none", stroke=S.WHITE, stroke_width=2, opacity=0.6))


@pic("trang.png", 221, 221)
def _(s):
    moon(s, 110.5, 110.5, 66, 110.5, 0.55)


@pic("icon_moon.png", 160, 160)
def _(s):
    moon(s, 80, 80, 62, 80, 0.45)


@pic("icon_moon_shadow.png", 200, 240)
def _(s):
    # Also a nine-slice plate (caps of 0.2 of the width): the rounding stays inside them.
    s.add(rect(12, 12, 176, 216, 24, fill=S.NAVY_D, opacity=0.55, filter=s.blur(6)))
    s.add(rect(18, 18, 164, 204, 20, fill=S.NAVY, opacity=0.35))


# ---- plain images ----------------------------------------------------------

@pic("avatar_mask.png", 200, 200)
def _(s):
    s.add(rect(0, 0, 200, 200, fill="#000000"))
    s.add(circle(100, 100, 98, fill=S.WHITE))


@pic("mark_album.png", 320, 470)
def _(s):
    s.add(rect(0, 0, 320, 470, fill="#000000"))
    s.add(rect(2, 2, 316, 466, 26, fill=S.WHITE))


@pic("mask_default.png", 512, 512)
def _(s):
    s.add(rect(0, 0, 512, 512, fill="#000000"))
    s.add(rect(4, 4, 504, 504, fill=S.WHITE))


@pic("mask_text.png", 600, 60)
def _(s):
    s.add(rect(0, 0, 600, 60, fill=s.lin([(0, "#000000"), (0.12, S.WHITE), (0.88, S.WHITE),
                                          (1, "#000000")])))


@pic("mask_1.png", 256, 256)
def _(s):
    s.add(rect(0, 0, 256, 256, fill="#000000"))
    s.add(path(star_d(128, 136, 118, 56, soft=0.25), fill=S.WHITE))


@pic("star_mask.png", 264, 258)
def _(s):
    s.add(rect(0, 0, 264, 258, fill=S.WHITE))


@pic("line.png", 400, 2)
def _(s):
    s.add(rect(0, 0, 400, 2, fill=s.lin([(0, S.LAVENDER, 0), (0.5, S.LAVENDER, 0.55),
                                         (1, S.LAVENDER, 0)], x2=1, y2=0)))


@pic("dialog_bkg.png", 360, 240)
def _(s):
    panel(s, 3, 3, 354, 234, 60, "light")


@pic("bg_popup.png", 300, 200)
def _(s):
    panel(s, 3, 3, 294, 194, 48, "dark")


@pic("bg_popup_login.png", 640, 420)
def _(s):
    panel(s, 3, 3, 634, 414, 40, "light")
    sparkle(s, 600, 36, 10, S.GOLD, glow=False)
    sparkle(s, 40, 384, 7, S.GOLD, glow=False)


@pic("board_bg.png", 620, 420)
def _(s):
    panel(s, 3, 3, 614, 414, 30, "dark")


@pic("toast_bg.png", 128, 96)
def _(s):
    # Cut at a quarter of each side: the rounding stays inside the corners.
    s.add(rect(1, 1, 126, 94, 22, fill=S.NAVY, opacity=0.88))
    s.add(rect(2, 2, 124, 92, 21, fill="none", stroke=S.LAVENDER, stroke_width=1.5, opacity=0.5))


@pic(["label_bg.png", "menu_bg_for_text.png"], 120, 48)
def _(s):
    capsule(s, 2, 2, 116, 44, "light", shine=False)
    s.add(rect(3, 3, 114, 42, 21, fill="none", stroke=S.LAVENDER, stroke_width=2, opacity=0.8))


@pic("border_more_app.png", 800, 120)
def _(s):
    s.add(rect(3, 3, 794, 114, 30, fill=S.NAVY, opacity=0.35))
    s.add(rect(3, 3, 794, 114, 30, fill="none", stroke=S.TEAL_L, stroke_width=3, opacity=0.7))
    s.add(rect(9, 9, 782, 102, 25, fill="none", stroke=S.GOLD, stroke_width=1.2, opacity=0.45))


@pic("cover_background.png", 320, 470)
def _(s):
    s.add(rect(2, 2, 316, 466, 26, fill=s.lin([(0, S.INDIGO_L), (0.6, S.INDIGO), (1, S.NAVY)])))
    s.add(ellipse(160, 60, 150, 90, fill=s.rad([(0, S.LAVENDER, 0.35), (1, S.LAVENDER, 0)])))
    starfield(s, 20, 20, 280, 420, 40, 5, 0.6, 1.6)
    s.add(rect(3, 3, 314, 464, 25, fill="none", stroke=S.LAVENDER, stroke_width=2.5, opacity=0.55))


def progress_ring(name, size, width, full):
    @pic(name, size, size)
    def _(s):
        c = size / 2
        r = c - width / 2 - 4
        if full:
            s.add(circle(c, c, r, fill="none", stroke=S.GOLD, stroke_width=width * 1.8,
                         opacity=0.45, filter=s.blur(width * 0.4)))
            grad = s.lin([(0, S.GOLD_L), (0.5, S.GOLD), (1, S.TEAL_L)], x1=0, y1=0, x2=1, y2=1)
            s.add(circle(c, c, r, fill="none", stroke=grad, stroke_width=width))
            s.add(circle(c, c, r, fill="none", stroke=S.WHITE, stroke_width=width * 0.25,
                         opacity=0.7))
        else:
            s.add(circle(c, c, r, fill="none", stroke=S.NAVY, stroke_width=width, opacity=0.6))
            s.add(circle(c, c, r, fill="none", stroke=S.LAVENDER, stroke_width=width * 0.2,
                         opacity=0.4))
    return _


progress_ring("combo_full.png", 84, 9, True)
progress_ring("combo_empty.png", 84, 9, False)
progress_ring("score_cycle_full.png", 180, 14, True)
progress_ring("score_cycle_empty.png", 180, 14, False)


@pic("default_circle_progress.png", 120, 120)
def _(s):
    s.add(circle(60, 60, 50, fill="none", stroke=S.WHITE, stroke_width=12, opacity=0.9))


def avatar(name, size):
    @pic(name, size, size)
    def _(s):
        c = size / 2
        s.add(circle(c, c, c - 1, fill=s.rad([(0, S.MIST), (1, S.LAVENDER)], cy=0.3)))
        clip = s.clip(circle(c, c, c - 3))
        s.add(group([place(glyph("user", S.VIOLET), c - size * 0.42, c - size * 0.36,
                           size * 0.84)], clip_path=clip))
        s.add(circle(c, c, c - 1.5, fill="none", stroke=S.WHITE, stroke_width=2))


avatar("icon_avatar_big.png", 120)
avatar("icon_avatar.png", 120)
avatar("icon_user_small.png", 60)


@pic("rate_icon_heart.png", 120, 110)
def _(s):
    halo(s, 60, 56, 56, S.ROSE, 0.45)
    s.add(path(heart_d(60, 58, 90), fill=s.rad([(0, "#ffd1da"), (0.6, S.ROSE), (1, S.ROSE_D)],
                                                cy=0.35)))
    s.add(path(heart_d(48, 40, 30), fill=S.WHITE, opacity=0.35))
    sparkle(s, 98, 20, 9, S.GOLD_L, glow=False)


@pic("banner_frame.png", 220, 220)
def _(s):
    s.add(path("M0,0 H220 V220 H0 Z M24,6 A18,18 0 0 0 6,24 V196 A18,18 0 0 0 24,214 H196 "
               "A18,18 0 0 0 214,196 V24 A18,18 0 0 0 196,6 Z", fill="#f6f4ff", fill_rule="evenodd"))
    s.add(rect(6, 6, 208, 208, 18, fill="none", stroke=S.GOLD, stroke_width=3))
    s.add(rect(10, 10, 200, 200, 15, fill="none", stroke=S.WHITE, stroke_width=1.5, opacity=0.6))


def wave(name, seed, amp, periods, crest, alpha):
    @pic(name, 2048, 64)
    def _(s):
        rnd = random.Random(seed)
        phase = rnd.uniform(0, math.tau)
        base = 64 - amp * 2.2
        pts = []
        for i in range(0, 2049, 16):
            t = i / 2048 * periods * math.tau + phase
            y = base - amp * (0.75 * math.sin(t) + 0.25 * math.sin(2.3 * t + 1.1))
            pts.append((i, y))
        d = "M0,64 L" + " L".join(f"{x},{S.fmt(y)}" for x, y in pts) + " L2048,64 Z"
        s.add(path(d, fill=s.lin([(0, crest, alpha), (0.6, "#2091aa", 0.9), (1, "#2091aa", 0.95)],
                                 user=True, x1=0, y1=base - amp, x2=0, y2=64)))
        top = "M" + " L".join(f"{x},{S.fmt(y)}" for x, y in pts)
        s.add(path(top, fill="none", stroke="#dffcff", stroke_width=2.2, opacity=0.55,
                   stroke_linecap="round"))
    return _


wave("wave1.png", 1, 9, 7, "#7fe3ea", 0.55)
wave("wave2.png", 2, 8, 9, "#5fd0dc", 0.65)
wave("wave3.png", 3, 7, 6, "#49c0d2", 0.75)
wave("wave4.png", 4, 6, 11, "#3db1c7", 0.85)


# ---- particles -----------------------------------------------------------

def comet(name, core, tail):
    @pic(name, 36, 180)
    def _(s):
        s.add(path("M18,4 Q30,16 22,60 L18,178 L14,60 Q6,16 18,4 Z",
                   fill=s.lin([(0, tail, 0.95), (0.35, tail, 0.55), (1, tail, 0)], user=True,
                              x1=0, y1=4, x2=0, y2=178)))
        halo(s, 18, 16, 18, core, 0.9)
        s.add(circle(18, 16, 6, fill=S.WHITE))
    return _


comet("comet_blue.png", "#bfefff", "#5cc8ff")
comet("comet_red.png", "#ffd9b8", "#ff7a5c")


@pic("fireworks_rocket.png", 16, 128)
def _(s):
    s.add(path("M8,4 L11,24 L8,126 L5,24 Z",
               fill=s.lin([(0, S.WHITE, 0.95), (0.3, S.WHITE, 0.5), (1, S.WHITE, 0)], user=True,
                          x1=0, y1=4, x2=0, y2=126)))
    halo(s, 8, 8, 8, S.WHITE, 0.9)
    s.add(circle(8, 8, 3.2, fill=S.WHITE))


@pic("fireworks_stars.png", 128, 128)
def _(s):
    halo(s, 64, 64, 64, S.WHITE, 0.35)
    rnd = random.Random(9)
    for _ in range(9):
        a = rnd.uniform(0, math.tau)
        d = rnd.uniform(8, 44)
        sparkle(s, 64 + d * math.cos(a), 64 + d * math.sin(a), rnd.uniform(5, 12), S.WHITE,
                glow=False)
    sparkle(s, 64, 64, 20, S.WHITE, glow=False)


@pic("fireworks_explosion.png", 64, 64)
def _(s):
    s.add(circle(32, 32, 32, fill=s.rad([(0, S.WHITE, 1), (0.2, S.WHITE, 0.85),
                                         (0.5, S.WHITE, 0.3), (1, S.WHITE, 0)])))


@pic("fireworks_explosion2.png", 16, 64)
def _(s):
    s.add(ellipse(8, 32, 7, 31, fill=s.rad([(0, S.WHITE, 1), (0.35, S.WHITE, 0.7),
                                            (1, S.WHITE, 0)], fx=0.5, fy=0.25)))


# ---- scenes painted once ---------------------------------------------------

def sky_gradient(s, w, h, stops):
    s.add(rect(0, 0, w, h, fill=s.lin(stops)))


@pic(["background_1.jpg"], 1920, 1280)
def _(s):
    paint_lower_sky(s, 1920, 1280)


@pic("background.jpg", 960, 640)
def _(s):
    paint_lower_sky(s, 960, 640)


def paint_lower_sky(s, w, h):
    k = w / 960.0
    horizon = h * 0.766
    sky_gradient(s, w, h, [(0, "#0d1240"), (0.45, "#1a2164"), (0.7, "#313c92"),
                           (0.766, "#4a57ad"), (0.768, "#11506a"), (1, "#07304a")])
    s.add(ellipse(w * 0.5, horizon, w * 0.6, 70 * k,
                  fill=s.rad([(0, "#ffd9a0", 0.35), (0.5, "#c9a0ff", 0.15), (1, "#c9a0ff", 0)])))
    s.add(ellipse(w * 0.74, h * 0.14, 260 * k, 200 * k,
                  fill=s.rad([(0, S.GOLD_L, 0.18), (1, S.GOLD_L, 0)])))
    s.add(ellipse(w * 0.3, h * 0.35, 420 * k, 90 * k,
                  fill=s.rad([(0, S.VIOLET_L, 0.12), (1, S.VIOLET_L, 0)]),
                  transform=f"rotate(-12 {w * 0.3} {h * 0.35})"))
    starfield(s, 0, 0, w, horizon, int(260 * k), 101, 0.6 * k, 2.0 * k, fade_to=horizon)
    starfield(s, 0, 0, w, horizon * 0.6, 0, 102, sparkles=int(6))


@pic("background_2.jpg", 1920, 1280)
def _(s):
    w, h = 1920, 1280
    sky_gradient(s, w, h, [(0, "#04061a"), (0.5, "#080c2e"), (1, "#0d1240")])
    s.add(ellipse(w * 0.35, h * 0.45, 900, 180, fill=s.rad([(0, S.VIOLET_L, 0.16),
                                                           (1, S.VIOLET_L, 0)]),
                  transform=f"rotate(-18 {w * 0.35} {h * 0.45})"))
    s.add(ellipse(w * 0.7, h * 0.3, 700, 140, fill=s.rad([(0, S.TEAL_L, 0.1), (1, S.TEAL_L, 0)]),
                  transform=f"rotate(14 {w * 0.7} {h * 0.3})"))
    starfield(s, 0, 0, w, h, 700, 201, 0.8, 3.2)
    starfield(s, 0, 0, w, h, 0, 202, sparkles=14)


@pic("let_it_go.jpg", 512, 512)
def _(s):
    sky_gradient(s, 512, 512, [(0, "#0a1a45"), (0.6, "#23407e"), (1, "#8fb8e8")])
    s.add(ellipse(256, 120, 300, 60, fill=s.rad([(0, S.TEAL_L, 0.35), (1, S.TEAL_L, 0)]),
                  transform="rotate(-10 256 120)"))
    starfield(s, 0, 0, 512, 300, 120, 301, 0.6, 1.8)
    s.add(path(mountain_d(-20, 512, 560, [(0.2, 260), (0.45, 330), (0.72, 240), (0.9, 290)]),
               fill=s.lin([(0, "#f4f8ff"), (0.5, "#b9cdf0"), (1, "#6f8fcf")])))
    s.add(path(mountain_d(-40, 512, 600, [(0.15, 150), (0.5, 200), (0.85, 140)]),
               fill=s.lin([(0, "#dfe9ff"), (1, "#4a68b0")])))
    rnd = random.Random(302)
    for _ in range(90):
        s.add(circle(rnd.uniform(0, 512), rnd.uniform(0, 512), rnd.uniform(1, 3.2), fill=S.WHITE,
                     opacity=rnd.uniform(0.4, 0.9)))


def banner(name, seed, hue):
    @pic(name, 220, 220)
    def _(s):
        top, bottom = hue
        sky_gradient(s, 220, 220, [(0, top), (1, bottom)])
        starfield(s, 0, 0, 220, 140, 50, seed, 0.6, 1.8)
        if seed == 1:
            moon(s, 150, 70, 30, 60, 0.45)
            for i, y in enumerate((160, 176, 194)):
                s.add(path(f"M0,{y} Q55,{y - 10} 110,{y} T220,{y} V220 H0 Z", fill=S.TEAL,
                           opacity=0.5 + 0.2 * i))
            s.add(place(glyph("note", S.GOLD_L), 40, 96, 56))
        else:
            s.add(path(mountain_d(-10, 220, 240, [(0.3, 90), (0.7, 120)]), fill=S.INDIGO))
            s.add(path("M40,40 L150,120", stroke=s.lin([(0, S.WHITE, 0), (1, S.BLUE, 0.9)],
                                                        x2=1, y2=1), stroke_width=4,
                       stroke_linecap="round"))
            s.add(circle(150, 120, 6, fill=S.WHITE))
            s.add(place(glyph("star", S.GOLD), 76, 134, 60))
    return _


banner("banner_1.png", 1, ("#0f1f5a", "#1a6d8c"))
banner("banner_2.png", 2, ("#1a0f4a", "#6a3fa0"))


def app_icon(name, g, colours):
    @pic(name, 96, 96)
    def _(s):
        s.add(rect(2, 2, 92, 92, 22, fill=s.lin([(0, colours[0]), (1, colours[1])], x2=1, y2=1)))
        s.add(rect(3, 3, 90, 90, 21, fill="none", stroke=S.WHITE, stroke_width=2, opacity=0.45))
        icon(s, g, 48, 50, 56, S.CREAM)
    return _


app_icon("more_app_1.png", "note", (S.VIOLET_L, S.INDIGO))
app_icon("more_app_2.png", "star", (S.TEAL_L, S.TEAL_D))
app_icon("more_app_3.png", "heart", (S.ROSE, S.VIOLET))

LANGUAGES = ["ar", "bg", "bs", "ca", "zw", "cs", "da", "nl", "en", "et", "fi", "fr", "de", "el",
             "ht", "iw", "hi", "hu", "id", "it", "ja", "km", "ko", "lo", "lv", "lt", "ms", "no",
             "fa", "fil", "pl", "pt", "ro", "ru", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"]
for _code in LANGUAGES:
    _file = f"flag_of_{_code}.png" if _code in ("bs", "fil") else f"{_code}.png"

    def _mk(code):
        def draw(s):
            capsule(s, 2, 2, 60, 36, "indigo", shine=True)
            text(s, 32, 20, code.upper(), 17 if len(code) < 3 else 14, S.CREAM)
        return draw
    pic(_file, 64, 40)(_mk(_code))


# ---- scenery parts ----------------------------------------------------------

for _part in SCENERY_PARTS:
    def _mk(part):
        def draw(s):
            draw_part(s, part)
        return draw
    pic(_part["frame"], _part["w"], _part["h"])(_mk(_part))


# ---- generic song covers (placed by the catalogue's tools) ------------------

COVERS = {}


def cover(n, top, bottom, motif):
    def draw(s):
        sky_gradient(s, 512, 512, [(0, top), (1, bottom)])
        starfield(s, 0, 0, 512, 512, 120, 400 + n, 0.8, 2.6)
        if motif == "moon":
            moon(s, 330, 180, 90, 200, 0.5)
            for i, y in enumerate((380, 410, 445)):
                s.add(path(f"M0,{y} Q128,{y - 24} 256,{y} T512,{y} V512 H0 Z", fill=TEAL,
                           opacity=0.45 + 0.2 * i))
        elif motif == "keys":
            for i in range(8):
                s.add(rect(40 + i * 56, 300, 52, 180, 10, fill=CREAM, opacity=0.92))
            for i in (0, 1, 3, 4, 5):
                s.add(rect(78 + i * 56, 300, 32, 110, 8, fill=NAVY))
            sparkle(s, 380, 150, 40, GOLD_L)
        elif motif == "note":
            halo(s, 256, 240, 200, GOLD, 0.35)
            s.add(place(glyph("note", GOLD_L), 116, 100, 280))
        elif motif == "mountains":
            s.add(path(mountain_d(-20, 512, 560, [(0.25, 230), (0.55, 300), (0.85, 200)]),
                       fill=s.lin([(0, VIOLET_L), (1, INDIGO)])))
            s.add(path(mountain_d(-40, 512, 600, [(0.2, 120), (0.6, 160), (0.9, 110)]),
                       fill=NAVY))
            moon(s, 120, 120, 44, 100, 0.4)
        elif motif == "comet":
            s.add(path("M60,80 L360,300", stroke=s.lin([(0, WHITE, 0), (1, BLUE, 1)], x2=1, y2=1),
                       stroke_width=14, stroke_linecap="round"))
            halo(s, 360, 300, 60, BLUE, 0.8)
            s.add(circle(360, 300, 14, fill=WHITE))
        elif motif == "heart":
            halo(s, 256, 260, 200, ROSE, 0.4)
            s.add(path(heart_d(256, 266, 300), fill=s.rad([(0, "#ffd1da"), (1, ROSE_D)])))
        s.add(rect(0, 0, 512, 512, fill="none", stroke=WHITE, stroke_width=6, opacity=0.25))
    COVERS[f"cover_{n}"] = (512, 512, draw)


cover(1, "#0f1f5a", "#1a6d8c", "moon")
cover(2, "#1a0f4a", "#6a3fa0", "keys")
cover(3, "#07243a", "#1f8a8f", "note")
cover(4, "#12104a", "#3b3f9c", "mountains")
cover(5, "#0a0f33", "#2a3488", "comet")
cover(6, "#2a0f3f", "#8a3f7a", "heart")


# ---- pictures of the development data's canned players ---------------------
# AVATARS maps a path under resources/devdata/avatars/ to (width, height,
# draw). The Google form is "s200/<name>.jpg" (the /s96 addresses of the
# development data become /s200); a social id's picture is
# "social/<id>/picture", for the ids of src/online/DebugData.cpp.

AVATARS = {}


def avatar_svg(key):
    """The SVG source of an avatar, relative to assets/svg/."""
    stem = key[:-4] if key.endswith(".jpg") else key
    return "avatars/" + stem + ".svg"


def portrait(key, top, bottom, skin, hair, hair_style, shirt, accent, seed):
    def draw(s):
        sky_gradient(s, 200, 200, [(0, top), (1, bottom)])
        starfield(s, 0, 0, 200, 120, 26, seed, 0.6, 1.8)
        halo(s, 100, 92, 70, accent, 0.35)
        # Shoulders, the neck, the head.
        s.add(path("M28,200 C34,150 70,138 100,138 C130,138 166,150 172,200 Z", fill=shirt))
        s.add(rect(88, 112, 24, 34, 10, fill=skin))
        if hair_style == "long":
            s.add(path("M56,92 C52,40 148,40 144,92 L150,150 C130,160 70,160 50,150 Z",
                       fill=hair))
        s.add(ellipse(100, 88, 34, 40, fill=skin))
        if hair_style == "bob":
            s.add(path("M60,96 C54,22 146,22 140,96 C132,72 114,64 100,64 C86,64 68,72 60,96 Z",
                       fill=hair))
            star(s, 130, 58, 9, "gold", glow=False)
        elif hair_style == "short":
            s.add(path("M64,84 C60,28 140,28 136,84 C126,62 74,62 64,84 Z", fill=hair))
        elif hair_style == "long":
            s.add(path("M64,88 C62,30 138,30 136,88 C118,68 82,68 64,88 Z", fill=hair))
        elif hair_style == "curls":
            for cx, cy in ((70, 70), (84, 56), (100, 52), (116, 56), (130, 70), (76, 86),
                           (124, 86)):
                s.add(circle(cx, cy, 15, fill=hair))
        # A quiet smile and closed, happy eyes.
        for x in (87, 113):
            s.add(path(f"M{x - 6},90 Q{x},84 {x + 6},90", fill="none", stroke=S.NAVY,
                       stroke_width=2.6, stroke_linecap="round"))
        s.add(path("M90,106 Q100,114 110,106", fill="none", stroke=S.ROSE_D, stroke_width=2.6,
                   stroke_linecap="round"))
        s.add(circle(80, 102, 5, fill=S.ROSE, opacity=0.35))
        s.add(circle(120, 102, 5, fill=S.ROSE, opacity=0.35))
        s.add(place(glyph("note", accent), 88, 160, 24))
    AVATARS[key] = (200, 200, draw)


portrait("s200/ada.jpg", "#0f1f5a", "#1a6d8c", "#f6d2b8", S.VIOLET, "bob", S.TEAL, S.GOLD_L, 31)
portrait("s200/ben.jpg", "#12104a", "#3b3f9c", "#d9a27e", S.NAVY_D, "short", S.INDIGO_L,
         S.BLUE, 32)
portrait("social/5550100000001/picture", "#1a0f4a", "#6a3fa0", "#f1c6a2", S.AMBER, "long",
         S.SOCIAL_L, S.PURPLE, 33)
portrait("social/5550100000002/picture", "#2a0f3f", "#8a3f7a", "#c98f6b", S.NAVY, "curls",
         S.ROSE_D, S.ROSE, 34)
