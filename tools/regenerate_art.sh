#!/usr/bin/env bash
# Rebuilds every picture of resources/ from the SVG sources in assets/svg/:
# rasterises them (rsvg-convert), packs the four atlases with their frame data,
# places the plain images, and draws the contact sheet. With --svg the SVG
# sources are first written anew from the drawings in tools/art/.
# Tools: librsvg2-bin, python3-pil, fonts-lato (see tools/README.md).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

py=/usr/bin/python3  # Debian's, which has python3-pil
export PYTHONDONTWRITEBYTECODE=1
for tool in rsvg-convert "$py"; do
  command -v "$tool" >/dev/null || { echo "regenerate_art: $tool is missing (tools/README.md)" >&2; exit 1; }
done
"$py" -c 'import PIL' 2>/dev/null || { echo "regenerate_art: python3-pil is missing" >&2; exit 1; }

if [ "${1:-}" = "--svg" ]; then
  "$py" tools/make_art.py
fi

raster=$(mktemp -d)
trap 'rm -rf "$raster"' EXIT

# One PNG per SVG, in the same folders, rasterised in parallel.
(cd assets/svg && find . -name '*.svg' -print0) |
  xargs -0 -P "$(nproc)" -I{} sh -c '
    out="$1/${2%.svg}.png"; mkdir -p "$(dirname "$out")"
    rsvg-convert -o "$out" "assets/svg/$2"' _ "$raster" {}

"$py" tools/pack_atlas.py "$raster"

# The generic song covers go to the build-out folder only; the catalogue's
# tools decide where they are used.
mkdir -p assets/build-out/covers
"$py" - "$raster" <<'PY'
import os, sys
from PIL import Image
raster = sys.argv[1]
for f in sorted(os.listdir(os.path.join(raster, "covers"))):
    im = Image.open(os.path.join(raster, "covers", f)).convert("RGB")
    im.save(os.path.join("assets", "build-out", "covers", f[:-4] + ".jpg"), quality=88, optimize=True)
PY

# The canned players' pictures of the development data, as JPEG (a social
# picture's file has no ending, as the network's addresses have none).
"$py" - "$raster" <<'PY'
import os, sys
sys.path.insert(0, "tools")
from PIL import Image
from art.pictures import AVATARS, avatar_svg
raster = sys.argv[1]
for key in sorted(AVATARS):
    src = os.path.join(raster, avatar_svg(key)[:-4] + ".png")
    out = os.path.join("resources", "devdata", "avatars", key)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    Image.open(src).convert("RGB").save(out, "JPEG", quality=88, optimize=True)
PY

"$py" tools/contact_sheet.py "$raster"
