#!/usr/bin/env bash
# The show drawn by the fixed-function layer (over ES 2) against Mesa's own
# fixed-function frames: every scene at three moments (fades included), at
# most 0.2 % of the pixels differing by more than 8/255 in each frame.
#
# Usage: compare_with_mesa.sh MORVANE_CAPTURE FIXED_GL_COMPARE
# With FIXED_GL_PICTURES=DIR set, the side-by-side pictures go to DIR.
set -euo pipefail
capture=$1
compare=$2
fps=2           # both sides draw every frame from the start at this rate
size=640x480
times=1,7,13.5,14.5,17,24,26,45,65,52,57,75,86,92,130,95,105,117,110,112,122,137.5,145,150
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$capture" --quiet --fps "$fps" --size "$size" --to 150.5 --png-sequence "$work/mesa"
pictures=()
if [ -n "${FIXED_GL_PICTURES:-}" ]; then
  mkdir -p "$FIXED_GL_PICTURES"
  pictures=(--pictures "$FIXED_GL_PICTURES")
fi
"$compare" --reference "$work/mesa" --fps "$fps" --size "$size" --times "$times" \
  --threshold 8 --limit 0.2 "${pictures[@]}"
