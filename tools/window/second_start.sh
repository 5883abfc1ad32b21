#!/usr/bin/env bash
# Inside xvfb-run, after play_tutorial.sh on the same XDG_DATA_HOME: the game
# started again for the player stored by the first start, which signs in
# behind "Turning up your Piano" and goes on to the song book. Screenshots
# every half second for 6 s go to the folder given (default
# /tmp/keylark-window-again), the game's log beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/tmp/keylark-window-again}
mkdir -p "$out"
: "${XDG_DATA_HOME:?the data folder of the first start}"
export XDG_DATA_HOME
"$here/scripts/run" > "$out.log" 2>&1 &
game=$!
for _ in $(seq 1200); do
  xdotool search --name Keylark > /dev/null 2>&1 && break
  sleep 0.05
done
for i in $(seq -w 1 12); do
  sleep 0.5
  import -window root "$out/start_$i.png"
done
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
