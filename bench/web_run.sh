#!/usr/bin/env bash
# The page's cost per scene beside the native program's, measured in one run
# (bench/web_bench.mjs), and the floor under it: the same triangle streams on
# the browser's rasteriser and on Mesa's with nothing of ours in between
# (bench/web_floor.mjs). Builds the native benchmarks and the page, installs
# the pinned puppeteer-core, and prints one Markdown report.
#
# Usage: bash bench/web_run.sh [--write] [--quick]
#   --write   also put the report into docs/performance.md, between its own
#             markers (the rest of the document stays)
#   --quick   fewer and shorter runs, for a first look
# BUILD_DIR picks the native build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/bench/report.sh"
write=0
counts=(--runs 3 --frames 60 --warmup 30)
for arg in "$@"; do
  case $arg in
    --write) write=1 ;;
    --quick) counts=(--runs 1 --frames 20 --warmup 5) ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/web_run.sh: unknown argument '$arg' (try --help)" >&2; exit 2 ;;
  esac
done
build=${BUILD_DIR:-build}
case $build in /*) ;; *) build=$root/$build ;; esac

bash "$root/scripts/install-deps.sh" bench web
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target morvane-bench morvane-floor-bench >&2
bash "$root/scripts/build-web.sh" --native-build "$build" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/report.md
{
  echo "## The web page beside the native program"
  echo
  report_machine_lines "$root"
  echo "- Load average when the run started: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "Each scene at 1024x768 from the start of its longest hold, show time advancing 1/60 s"
  echo "a frame, each run from the scene's activation; every frame finished before the next."
  echo "Native: the offscreen program (OSMesa, llvmpipe), CPU over all its threads. Page:"
  echo "headless Chromium, WebGL 1 on SwiftShader (the fixed-function layer over it), CPU over"
  echo "every process of the browser. Both rasterise on the CPU, so the ratio is the price of"
  echo "WebAssembly, the layer and the browser's GL path on a machine without a GPU."
  echo "The page's own work per frame is its process's main thread: the show's WebAssembly,"
  echo "the page's JavaScript and its WebGL calls. The process's other threads composite the"
  echo "frames and play the music; their share grows with the time a frame takes to rasterise."
  echo "Each scene is drawn a second time with a 1x1 scissor: every draw, vertex and triangle"
  echo "stays, the pixels go; what the GPU process still spends then is its vertex and triangle"
  echo "work and the command path, the rest of its time is the pixels'."
  echo
  node "$root/bench/web_bench.mjs" --native-bench "$build/bench/morvane-bench" \
    --page "$root/build-web/morvane.html" --npm-cache "$build/bench/web-npm" "${counts[@]}"
  echo
  echo "### The floor: the browser's rasteriser against Mesa's, nothing of ours in between"
  echo
  echo "The same triangle streams (bench/floor_bench.cpp) drawn at 1024x768 from buffers made"
  echo "once, with one small program (per-vertex lighting, a texture or none): natively in an"
  echo "ES 2 context on llvmpipe, in the page with WebGL 1 on SwiftShader from a blank page."
  echo "No show, no fixed-function layer, no WebAssembly: what the page costs here is the least"
  echo "it can cost for such pixels and triangles."
  echo
  node "$root/bench/web_floor.mjs" --floor-bench "$build/bench/morvane-floor-bench" \
    --npm-cache "$build/bench/web-npm" "${counts[@]}"
  echo
} >"$report"
cat "$report"

if [[ $write -eq 1 ]]; then
  report_splice "$root/docs/performance.md" bench/web_run.sh "$report"
  echo "bench/web_run.sh: wrote $root/docs/performance.md" >&2
fi
