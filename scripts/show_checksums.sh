#!/usr/bin/env bash
# Renders the whole show offscreen with the capture's frame clock and prints a
# checksum of every frame's pixels and of the decoded music, one line each.
# Two builds draw the same show exactly when their lists are identical:
#
#   bash scripts/show_checksums.sh > before.txt      # ... change the code ...
#   bash scripts/show_checksums.sh > after.txt && cmp before.txt after.txt
#
# Usage: bash scripts/show_checksums.sh [--fps N] [--size WxH] [--to TIME]
#   defaults: 10 fps, 640x480, the capture's default length.
# BUILD_DIR picks the build directory (default: build); it must be built.
set -euo pipefail
cd "$(dirname "$0")/.."
fps=10
size=640x480
to=()
while [ $# -gt 0 ]; do
  case $1 in
    --fps) fps=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --to) to=(--to "$2"); shift 2 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "show_checksums.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
build=${BUILD_DIR:-build}
capture=$(find "$build" -name morvane-capture -type f -perm -u+x | head -1)
if [ -z "$capture" ]; then
  echo "show_checksums.sh: no morvane-capture in $build; build first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$capture" --quiet --fps "$fps" --size "$size" "${to[@]}" --png-sequence "$work/frames" >&2
# The decoded pixels, not the PNG bytes: a change of PNG encoder changes no frame.
ffmpeg -v error -framerate "$fps" -i "$work/frames/frame_%06d.png" -f framemd5 - |
  grep -v '^#' | awk -F', *' '{print "frame " $2 " " $6}'
music=$(find "$build" -path '*assets/138.mp3' | head -1)
echo "music-stream $(sha256sum <"$music" | cut -d' ' -f1)"
echo "music-pcm $(ffmpeg -v error -i "$music" -f s16le - | sha256sum | cut -d' ' -f1)"
