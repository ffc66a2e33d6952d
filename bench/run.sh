#!/usr/bin/env bash
# Builds and runs Morvane's benchmarks and prints one report (Markdown):
#   1. frames per second of every scene offscreen at 640x480, 800x600,
#      1024x768 and 1920x1080 beside a clear-only frame, and heap allocations
#      per frame; then the full-screen fallback's cost: each chosen size drawn
#      into a framebuffer and scaled onto a 3840x2160 screen;
#   2. the share of each scene's CPU time spent in our own code, from perf;
#   3. start-up time: program start -> setup dialog, "MORVANE" -> first frame.
#
# Usage: bash bench/run.sh [--write] [--quick]
#   --write   also put the report into docs/performance.md, with the machine
#             it came from (hand-written notes outside the report stay)
#   --quick   fewer and shorter runs, for a first look
# BUILD_DIR picks the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/bench/report.sh"
write=0
bench_args=()
fallback_args=(--runs 3 --frames 30 --warmup 10)
perf_frames=240
startup_runs=5
for arg in "$@"; do
  case $arg in
    --write) write=1 ;;
    --quick) bench_args=(--runs 3 --frames 30 --warmup 10); fallback_args=(--runs 2 --frames 15 --warmup 5)
             perf_frames=60; startup_runs=2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/run.sh: unknown argument '$arg' (try --help)" >&2; exit 2 ;;
  esac
done
build=${BUILD_DIR:-build}
case $build in /*) ;; *) build=$root/$build ;; esac

bash "$root/scripts/install-deps.sh" bench
echo "bench/run.sh: building in $build" >&2
# The tests are configured too: they hold the dialog plan tool the start-up timing uses.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=ON -DMORVANE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target morvane-bench morvane_startup_probe morvane-dialog-plan >&2
have_demo=1
cmake --build "$build" -j"$(nproc)" --target morvane >&2 || have_demo=0

bench=$build/bench/morvane-bench
probe=$build/bench/libmorvane_startup_probe.so
plan_tool=$build/tests/platform/morvane-dialog-plan
demo=$build/app/morvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/report.md

{
  echo "## Machine"
  echo
  report_machine_lines "$root"
  echo "- Memory: $(free -g | awk '/^Mem:/ {print $2}') GiB; kernel $(uname -r); $(. /etc/os-release; echo "$PRETTY_NAME")"
  echo "- Load average when the run started: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine slows every figure)"
  echo
} >"$report"

echo "bench/run.sh: frame rates and allocations (a few minutes)" >&2
{
  echo "## Frames per second offscreen and heap allocations per frame"
  echo
  echo "Each scene from the start of its longest hold, show time advancing 1/60 s a frame,"
  echo "the scene switched to afresh before each run. CPU ms/frame adds up all threads"
  echo "(llvmpipe rasterises on every core). Allocations are counted by the benchmark's"
  echo "own malloc and operator new from the second frame of each run on, split by caller:"
  echo "our code or the libraries (Mesa, LLVM)."
  echo
  "$bench" "${bench_args[@]}" --sizes 640x480,800x600,1024x768,1920x1080 | sed 's/^renderer: /Renderer: /'
  echo
} >>"$report"

echo "bench/run.sh: the full-screen fallback at 3840x2160 (a few minutes)" >&2
{
  echo "## The full-screen fallback on a 3840x2160 screen"
  echo
  echo "Where the display mode cannot change, the show is drawn at the chosen size into a"
  echo "framebuffer object and scaled onto the screen with black bars. Each row: every"
  echo "frame drawn at the chosen size, then the screen cleared and the frame scaled"
  echo "(linear filter) onto 2880x2160 of it. Compare with the same size above: the"
  echo "difference is the fallback's own cost, the clear, the scaling and the larger buffer."
  echo
  "$bench" "${fallback_args[@]}" --sizes 640x480,800x600,1024x768 --screen 3840x2160 | sed -n '/^|/p'
  echo
} >>"$report"

echo "bench/run.sh: CPU share per scene (perf)" >&2
{
  echo "## Share of CPU time in our own code"
  echo
  if command -v perf >/dev/null && perf record -e cpu-clock:u -o "$work/probe.data" true >/dev/null 2>&1; then
    echo "perf samples (user space, all threads) over $perf_frames frames of each scene at"
    echo "1024x768 after its warm-up, as shares of the scene's CPU time. Ours: the scenes"
    echo "and the runtime (the benchmark program itself); libm: the sines and cosines our"
    echo "scenes ask for; Mesa: libOSMesa; JIT: the shader code llvmpipe generates at run"
    echo "time; libc: mostly Mesa's memory fills and copies. Raster threads: the part of"
    echo "all that spent in llvmpipe's rasteriser threads (pixels), the rest being the"
    echo "drawing thread (our calls, vertices, state)."
    echo
    echo "| scene | ours % | libm % | Mesa % | JIT % | libc % | other % | raster threads % |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|"
    mkfifo "$work/ctl"
    for scene in $("$bench" --list-scenes); do
      perf record -q -e cpu-clock:u -F 1999 -D -1 --control "fifo:$work/ctl" -o "$work/s$scene.data" \
        "$bench" --profile-scene "$scene" --sizes 1024x768 --profile-frames "$perf_frames" \
        --perf-control "$work/ctl" >/dev/null 2>&1
      perf report -i "$work/s$scene.data" --sort comm,dso --stdio 2>/dev/null | awk -v name="$scene" '
        /^#/ || NF < 3 { next }
        { share = $1; sub(/%/, "", share); comm = $2; dso = $3
          if (comm ~ /^llvmpipe/) raster += share
          if (dso == "morvane-bench") ours += share
          else if (dso ~ /^libm[.-]/) libm += share
          else if (dso ~ /OSMesa|gallium|libGL|libglapi|LLVM/) mesa += share
          else if (dso == "[JIT]") jit += share
          else if (dso ~ /^libc[.-]/) libc += share
          else other += share }
        END { printf "| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", name, ours, libm, mesa, jit, libc, other, raster }'
    done
  else
    echo "Not measured: perf is missing or not allowed here (kernel.perf_event_paranoid)."
  fi
  echo
} >>"$report"

echo "bench/run.sh: start-up time" >&2
{
  echo "## Start-up time"
  echo
  if [[ $have_demo -eq 0 ]]; then
    echo "Not measured: the demo did not build."
  elif ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    echo "Not measured: needs xvfb-run and xdotool."
  else
    echo "The demo under Xvfb with SDL's dummy sound driver, preloaded with a probe that"
    echo "notes when the dialog is mapped, the click on \"MORVANE\", the display's OpenGL"
    echo "context becoming current (window open, GL driver loaded), the last texture"
    echo "upload of the scenes' start-up (cube list, pictures, scene data before it), the"
    echo "first frame's first clear (between the two: the music's start and the wait for"
    echo "a non-zero play position) and its buffer swap. Median of $startup_runs runs (by"
    echo "the last column), in ms. A first start finds Mesa's shader cache empty (only"
    echo "what the warm-up helper compiled during the second the dialog is read); later"
    echo "starts find it filled."
    echo
    echo "| start | start -> dialog | \"MORVANE\" -> GL ready | scenes' start-up | music start | first frame drawn | \"MORVANE\" -> first frame |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
    filled_cache=$work/shader-cache-filled
    for kind in first later; do
      : >"$work/startup-$kind.txt"
      for _ in $(seq 1 "$startup_runs"); do
        if [[ $kind == first ]]; then cache=$(mktemp -d "$work/shader-cache-XXXXXX"); else cache=$filled_cache; fi
        MESA_SHADER_CACHE_DIR=$cache xvfb-run -a -s "-screen 0 1280x1024x24" \
          bash "$root/bench/startup_timing.sh" "$demo" "$probe" "$plan_tool" \
          >>"$work/startup-$kind.txt" 2>/dev/null || echo failed >>"$work/startup-$kind.txt"
        if [[ $kind == first ]]; then rm -rf "$cache"; fi
      done
      if grep -qv failed "$work/startup-$kind.txt"; then
        grep -v failed "$work/startup-$kind.txt" | sort -n -k6 | awk -v kind="$kind" '{ row[NR] = $0 } END { split(row[int((NR + 1) / 2)], f, " "); printf "| %s | %s | %s | %s | %s | %s | %s |\n", kind, f[1], f[2], f[3], f[4], f[5], f[6] }'
      else
        echo "| $kind | not measured: no first frame under Xvfb | | | | | |"
      fi
    done
    echo
    for kind in first later; do
      echo "All $kind starts (ms): $(grep -v failed "$work/startup-$kind.txt" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
      echo
    done
  fi
  echo
} >>"$report"

cat "$report"

if [[ $write -eq 1 ]]; then
  report_splice "$root/docs/performance.md" bench/run.sh "$report"
  echo "bench/run.sh: wrote $root/docs/performance.md" >&2
fi
