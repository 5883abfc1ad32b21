#!/usr/bin/env bash
# Rebuilds the generated sounds and songs of resources/ and sfx/: the songs
# from their note lists in assets/songs/, the fireworks sounds, and the piano
# samples rendered from Debian's TimGM6mb SoundFont. Builds its tools first
# (in build-tools/, or $KEYLARK_TOOLS_BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
[ -f "$soundfont" ] || { echo "regenerate_data: $soundfont is missing (timgm6mb-soundfont)" >&2; exit 1; }

build=${KEYLARK_TOOLS_BUILD_DIR:-$here/build-tools}
cmake -S . -B "$build" -DKEYLARK_TESTS=OFF -DKEYLARK_PERF=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tool_make_songs tool_make_sounds tool_render_samples >/dev/null

# Songs whose note list went away must not linger.
rm -rf resources/devdata/songs
"$build/tools/make_songs" assets/songs resources
# Each catalogue song gets one of the generic covers, in turn.
rm -rf resources/devdata/cover
mkdir -p resources/devdata/cover
covers=(assets/build-out/covers/cover_*.jpg)
i=0
for id in $(/usr/bin/python3 -c 'import json,sys; [print(e["songId"]) for e in json.load(open(sys.argv[1]))]' resources/devdata/catalogue.json); do
  cp "${covers[i % ${#covers[@]}]}" "resources/devdata/cover/${id}_cover.jpg"
  i=$((i + 1))
done
"$build/tools/make_sounds" resources/gfx_particles
rm -rf sfx/keyboard
"$build/tools/render_samples" "$soundfont" sfx/keyboard
