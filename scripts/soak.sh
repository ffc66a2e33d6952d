#!/usr/bin/env bash
# Long-running checks, not part of the test run: the whole show and a long
# stretch of the closing scene rendered offscreen under AddressSanitizer with
# UndefinedBehaviorSanitizer, then under valgrind, then the demo itself under
# Xvfb for ten minutes. Prints the figures and writes them to docs/soak.md.
#
#   bash scripts/soak.sh [--quick]     (--quick: shorter runs, for a smoke check)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash scripts/install-deps.sh soak
command -v valgrind >/dev/null || { echo "valgrind missing: apt-get install valgrind" >&2; exit 1; }

minutes=6; demo_seconds=600; vg_minutes=3
if [ $quick -eq 1 ]; then minutes=2.5; demo_seconds=60; vg_minutes=0.2; fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
report="$root/docs/soak.md"

echo "== plain build: $minutes minutes of show at 320x240, 30 fps"
bash scripts/build.sh --tests soak >/dev/null
build/tools/soak/morvane-soak --size 320x240 --fps 30 --minutes "$minutes" >"$out/plain.txt" 2>"$out/plain.err" && plain_rc=0 || plain_rc=$?
cat "$out/plain.txt"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: $minutes minutes of show at 320x240, 30 fps"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target morvane-soak >/dev/null
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-asan/tools/soak/morvane-soak --size 320x240 --fps 30 --minutes "$minutes" >"$out/asan.txt" 2>"$out/asan.err" && asan_rc=0 || asan_rc=$?
cat "$out/asan.txt"

echo "== valgrind memcheck: $vg_minutes minutes of show at 160x120, 1 fps (every scene, every second)"
valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite \
  --suppressions="$root/scripts/mesa.supp" \
  build/tools/soak/morvane-soak --size 160x120 --fps 1 --minutes "$vg_minutes" >"$out/vg.txt" 2>"$out/vg.err" && vg_rc=0 || vg_rc=$?
cat "$out/vg.txt"
vg_summary=$(grep -E 'ERROR SUMMARY|definitely lost' "$out/vg.err" | sed 's/^==[0-9]*== //' | tr '\n' ';')
echo "$vg_summary"

echo "== the demo under Xvfb for $demo_seconds s"
demo_log="$out/demo"
bash scripts/demo_soak.sh "$demo_seconds" >"$demo_log.txt" 2>"$demo_log.err" && demo_rc=0 || demo_rc=$?
cat "$demo_log.txt"

{
  echo "# Soak figures"
  echo
  echo "Made by \`bash scripts/soak.sh\` on $(date -u +%Y-%m-%d), $(uname -srm), $(nproc) cores,"
  echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')."
  echo
  echo "## Offscreen, plain build (exit $plain_rc)"
  echo
  echo "Resident memory once a minute of show time; the GL sets up each texture's storage"
  echo "when it is first drawn, so memory settles once every scene has been shown (137 s)."
  echo
  echo '```'; cat "$out/plain.txt"; echo '```'
  echo
  echo "## Offscreen, AddressSanitizer + UndefinedBehaviorSanitizer (exit $asan_rc; errors: $(grep -c -E 'ERROR|runtime error' "$out/asan.err" || true))"
  echo
  echo "Resident memory here includes the sanitizer's quarantine of freed blocks, which"
  echo "fills during the first minutes (the GL allocates and frees on every frame)."
  echo
  echo '```'; cat "$out/asan.txt"; echo '```'
  echo
  echo "## Offscreen, valgrind memcheck (exit $vg_rc)"
  echo
  echo "$vg_summary"
  echo
  echo '```'; cat "$out/vg.txt"; echo '```'
  echo
  echo "## The demo under Xvfb (exit $demo_rc)"
  echo
  echo '```'; cat "$demo_log.txt"; echo '```'
  echo
  echo "Error output of the demo: $(wc -l <"$demo_log.err") lines."
} >"$report"
echo "written to docs/soak.md"
[ $plain_rc -eq 0 ] && [ $asan_rc -eq 0 ] && [ $vg_rc -eq 0 ] && [ $demo_rc -eq 0 ]
