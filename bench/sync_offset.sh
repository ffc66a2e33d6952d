#!/usr/bin/env bash
# Measures how far the sound of show time 0 is from the picture clock's start
# on real sound servers (a private PulseAudio, and PipeWire with its PulseAudio
# service, each with a null sink), the demo run through its dialog in a
# 640 x 480 window: the sync test (tests/sound/sync/picture_sound_sync.py) run
# several times per server. Prints one Markdown table: the median, the spread
# and every run's offset (+ = the sound came later than the picture).
#
# Usage: bash bench/sync_offset.sh [--runs N]   (default 5)
# BUILD_DIR picks the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/sync_offset.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
build=${BUILD_DIR:-build}
cmake --build "$build" -j2 --target morvane morvane-dialog-plan monitor_recorder clock_start_probe decode_music list_devices >&2
assets=$build/assets

echo "| server | runs | median offset | spread (min … max) | every run |"
echo "|---|---|---|---|---|"
for server in pulseaudio pipewire; do
  set +e
  output=$(python3 tests/sound/sync/picture_sound_sync.py --server "$server" --runs "$runs" --limit-ms 1000 \
    --program "$build/app/morvane" --dialog-plan "$build/tests/platform/morvane-dialog-plan" \
    --recorder "$build/tests/sound/sync/monitor_recorder" \
    --probe "$build/tests/sound/sync/libclock_start_probe.so" \
    --decoder "$build/tests/sound/sync/decode_music" --music "$assets/138.mp3" \
    --list-devices "$build/tests/sound/sync/list_devices")
  code=$?
  set -e
  if [ $code -eq 77 ]; then
    echo "| $server | – | could not start here | | $(grep '^skipped' <<<"$output" | head -1) |"
    continue
  fi
  offsets=$(awk '$1 == "offset_ms" {print $3}' <<<"$output")
  if [ $code -ne 0 ] || [ -z "$offsets" ]; then
    echo "| $server | failed | | | $(grep FAILED <<<"$output" | head -1) |"
    continue
  fi
  python3 - "$server" $offsets <<'PY'
import statistics, sys
server, values = sys.argv[1], [float(v) for v in sys.argv[2:]]
print(f"| {server} | {len(values)} | {statistics.median(values):+.1f} ms | {max(values) - min(values):.1f} ms "
      f"({min(values):+.1f} … {max(values):+.1f}) | {', '.join(f'{v:+.1f}' for v in values)} |")
PY
done
