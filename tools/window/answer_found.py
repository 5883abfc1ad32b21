#!/usr/bin/env python3
"""At the game's real window on a first start: waits for the found-account
popup over the sky, keeps a screenshot of it, and answers "No".

Usage: answer_found.py OUTDIR (the screen is 960 x 640)
"""
import os
import subprocess
import sys
import time

from game_window import wait_for_window

NO_BUTTON = (294, 480)  # "No" of the popup on the 960 x 640 screen


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    wait_for_window()
    time.sleep(2.5)  # the atlases, the lookup, the popup's way in
    subprocess.run(['import', '-window', 'root', os.path.join(out, 'found_account.png')],
                   check=True)
    subprocess.run(['xdotool', 'mousemove', str(NO_BUTTON[0]), str(NO_BUTTON[1]), 'click', '1'],
                   check=True)
    time.sleep(0.5)
    subprocess.run(['import', '-window', 'root', os.path.join(out, 'after_no.png')], check=True)


main()
