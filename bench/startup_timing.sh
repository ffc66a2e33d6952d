#!/usr/bin/env bash
# Times the demo's start-up once, inside an X server (bench/run.sh runs this
# under xvfb-run): program start -> setup dialog on screen, and the click on
# "MORVANE" -> first frame, split where the display's OpenGL context is ready,
# where the scenes' start-up has uploaded its last texture (then the music is
# started and awaited) and where the first frame begins. Prints one line:
#   dialog_ms press_to_gl_ms scene_start_up_ms music_start_ms first_frame_ms press_to_frame_ms
# Usage: startup_timing.sh DEMO PROBE_LIBRARY DIALOG_PLAN_TOOL
#   DIALOG_PLAN_TOOL: morvane-dialog-plan, which prints where the program puts
#   each of the dialog's controls.
set -euo pipefail
demo=$1
probe=$2
plan_tool=$3
# The button "MORVANE" (control id 1): its centre in the program's own layout.
read -r ok_x ok_y < <("$plan_tool" | awk -F'\t' '$1 == "control" && $3 == 1 { print $5 + int($7 / 2), $6 + int($8 / 2) }')
if [ -z "${ok_x:-}" ]; then
  echo "startup_timing.sh: the dialog plan names no button 1" >&2
  exit 1
fi
marks=$(mktemp)
trap 'rm -f "$marks"' EXIT

start_ns=$(date +%s%N)
MORVANE_PROBE_OUT=$marks LD_PRELOAD=$probe SDL_AUDIODRIVER=dummy "$demo" >/dev/null 2>&1 &
demo_pid=$!
stop_demo() { kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true; }
trap 'stop_demo; rm -f "$marks"' EXIT

# xdotool polls until the dialog is mapped. A viewer reads the dialog before
# pressing "MORVANE" (the program prepares the display meanwhile):
# MORVANE_READ_S seconds, 1 unless set (0 presses at once).
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Morvane$' | head -1)
sleep "${MORVANE_READ_S:-1}"
xdotool mousemove --window "$window" "$ok_x" "$ok_y" click 1

for _ in $(seq 1 400); do
  if grep -q '^first_frame [1-9]' "$marks" 2>/dev/null; then break; fi
  sleep 0.05
done
stop_demo
awk -v start="$start_ns" '
  { t[$1] = $2 }
  END {
    if (t["first_frame"] == 0 || t["button_released"] == 0) { print "failed"; exit 1 }
    ms = 1e-6
    printf "%.0f %.0f %.0f %.0f %.0f %.0f\n", (t["dialog_shown"] - start) * ms,
           (t["gl_ready"] - t["button_released"]) * ms,
           (t["scenes_ready"] - t["gl_ready"]) * ms,
           (t["first_clear"] - t["scenes_ready"]) * ms,
           (t["first_frame"] - t["first_clear"]) * ms,
           (t["first_frame"] - t["button_released"]) * ms
  }' "$marks"
