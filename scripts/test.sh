#!/usr/bin/env bash
# Installs what the tests need where missing (scripts/deps/test.txt), builds
# with the tests, and runs every test. Tests that need a window get a virtual X
# server (Xvfb) started here and stopped at the end; offscreen tests need none.
# Exits non-zero on any failure; each step's time is printed at its end.
#
#   bash scripts/test.sh [--native] [CTEST_OPTION...]
#
# --native runs the native program's tests alone, with their smaller share of
# the packages (scripts/deps/native-tests.txt): the build, the unit tests, the
# offscreen frames and the end-to-end run of the show; not the browsers, wine,
# the Wayland compositors, the sound servers, clang's check, the soundtrack's
# analysis, the package checks or the fault scenarios (whose limits, such as an
# end within seconds of q with a sound device that hangs, are set for the test
# command's own machine; `-R app_faults` without --native runs them anywhere).
# CTEST_OPTIONs choose a part of the tests, e.g. `-L offscreen` or `-R faults`.
set -euo pipefail
cd "$(dirname "$0")/.."
share=test
part=()
if [ "${1:-}" = --native ]; then
  shift
  share=native-tests
  part=(-LE '^(web|wine|warnings|packaging)$'
        -E '^(web_page_in_browser|sound_sync_pulseaudio|sound_sync_pipewire|sound_server_moods|device_choice|app_wayland_compositors|music_analysis|app_faults)$')
fi
step_began=$SECONDS
step_done() {
  echo "test.sh: $1 in $((SECONDS - step_began)) s" >&2
  step_began=$SECONDS
}
bash scripts/install-deps.sh "$share"
step_done "packages ($share share)"
bash scripts/build.sh --tests "$share"
step_done "build"
cd build
# No sound server on build machines: tests pick SDL's dummy or disk driver themselves.
# A test that times out runs once more: Mesa's software rasteriser has been seen,
# rarely, to hang a test program at its exit (joining a worker thread that waits
# at a barrier), after every check had passed. ctest's output still names the
# timeout; a test that hangs every time still fails.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2 --timeout 600 \
  --repeat after-timeout:2 "${part[@]}" "$@"
step_done "tests"
