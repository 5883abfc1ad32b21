#!/usr/bin/env bash
# Inside xvfb-run: starts the game as the README says, plays the tutorial with
# the scripted player for 75 s, and leaves its screenshots in the folder given
# (default /tmp/keylark-window). Needs xdotool and imagemagick.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/tmp/keylark-window}
"$here/scripts/run" > "$out.log" 2>&1 &
game=$!
python3 "$here/tools/window/player.py" 75 "$out"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
