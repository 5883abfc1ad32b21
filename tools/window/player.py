#!/usr/bin/env python3
"""A scripted player at the game's real window, for runs under Xvfb.

It looks at the screen with ImageMagick's `import`, finds the falling stars
by their colours, and clicks each with `xdotool` at the moment it should
reach the water line (timed from its height, since looking takes a while).
Screenshots of the whole screen are kept along the way.

    xvfb-run -a -s '-screen 0 960x640x24' tools/window/play_tutorial.sh [out]

Usage: player.py SECONDS OUTDIR
"""
import os
import subprocess
import sys
import threading
import time

from game_window import wait_for_window

TOP, BOTTOM = 120, 506  # the band of the screen looked at
LINE_Y = 490            # the water line of the 960 x 640 play screen
SPEED = 512.0           # px/s of the tutorial's lane at its tempo
SHOTS = [0.0, 0.3, 0.6, 1.0, 1.5, 3.0, 6.0, 12.0, 25.0, 32.0, 40.0]

lock = threading.Lock()
clicks = 0


def screen(path=None):
    """The band as RGB bytes, and when it was taken; the whole screen to path."""
    if path:
        subprocess.run(['import', '-window', 'root', path], check=True)
    taken = time.time()
    ppm = subprocess.run(['import', '-window', 'root', '-crop',
                          '960x%d+0+%d' % (BOTTOM - TOP, TOP), '-depth', '8', 'ppm:-'],
                         check=True, capture_output=True).stdout
    _, rest = ppm.split(b'\n', 1)
    dims, rest = rest.split(b'\n', 1)
    _, px = rest.split(b'\n', 1)
    w, h = map(int, dims.split())
    return taken, w, h, px


def star_colour(r, g, b):
    # green, red, purple and yellow bodies; not the teal water or the sky
    return ((g - b > 40 and g - r > 40) or (r - g > 70 and r - b > 40) or
            (b - g > 50 and r - g > 30) or (r - b > 90 and g - b > 70))


def stars(w, h, px):
    """Centres of the star-coloured blobs, from a coarse grid of cells."""
    cells = {}
    for y in range(0, h, 3):
        base = y * w * 3
        for x in range(0, w, 3):
            i = base + 3 * x
            if star_colour(px[i], px[i + 1], px[i + 2]):
                key = (x // 24, y // 24)
                cells[key] = cells.get(key, 0) + 1
    seen, found = set(), []
    for cell in cells:
        if cell in seen:
            continue
        stack, blob = [cell], []
        seen.add(cell)
        while stack:
            c = stack.pop()
            blob.append(c)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (c[0] + dx, c[1] + dy)
                    if n in cells and n not in seen:
                        seen.add(n)
                        stack.append(n)
        count = sum(cells[c] for c in blob)
        if count >= 25:  # a star, not a comet's tail
            x = sum((c[0] * 24 + 12) * cells[c] for c in blob) / count
            y = sum((c[1] * 24 + 12) * cells[c] for c in blob) / count
            found.append((x, TOP + y))
    return found


def click(x, y):
    global clicks
    with lock:
        subprocess.run(['xdotool', 'mousemove', str(int(x)), str(int(y)), 'click', '1'],
                       check=True)
        clicks += 1


def main():
    seconds = float(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    wait_for_window()
    start = time.time()
    shots = list(SHOTS)
    n = 0
    planned = []  # (x, when it should arrive)
    while time.time() - start < seconds:
        t = time.time() - start
        path = None
        if shots and t >= shots[0]:
            shots.pop(0)
            n += 1
            path = os.path.join(out, 'window%02d_%04.1fs.png' % (n, t))
        taken, w, h, px = screen(path)
        now = time.time()
        planned = [(x, due) for x, due in planned if due > now - 0.8]
        for x, y in stars(w, h, px):
            if y < LINE_Y - 220:
                continue  # too far up to time
            due = taken + max(0.0, LINE_Y - y) / SPEED
            # One click a star, and none on it while it fades out.
            if any(abs(x - cx) < 40 and (abs(due - d) < 0.3 or
                                         (y > LINE_Y - 80 and now < d + 0.8))
                   for cx, d in planned):
                continue
            planned.append((x, due))
            wait = due - time.time()
            if wait <= 0:
                click(x, LINE_Y - 10)
            else:
                threading.Timer(wait, click, (x, LINE_Y - 10)).start()
    time.sleep(0.5)
    screen(os.path.join(out, 'window%02d_end.png' % (n + 1)))
    print('clicks', clicks)


main()
