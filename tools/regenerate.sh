#!/usr/bin/env bash
# Regenerates every generated file of the repository from its sources.
# Each part has its own script; add yours here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/regenerate_art.sh"
"$here/regenerate_data.sh"
