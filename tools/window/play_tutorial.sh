#!/usr/bin/env bash
# Inside xvfb-run: a first start of the game as the README says, on a fresh
# data folder (XDG_DATA_HOME, unless given): the account found on the device
# is answered "No", so the tutorial starts, and the scripted player plays it
# for 75 s. Screenshots go to the folder given (default /tmp/keylark-window),
# the game's log beside it. Needs xdotool and imagemagick.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/tmp/keylark-window}
mkdir -p "$out"
export PYTHONDONTWRITEBYTECODE=1
export XDG_DATA_HOME=${XDG_DATA_HOME:-$(mktemp -d)}
"$here/scripts/run" > "$out.log" 2>&1 &
game=$!
python3 "$here/tools/window/answer_found.py" "$out"
python3 "$here/tools/window/player.py" 75 "$out"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
