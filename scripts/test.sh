#!/usr/bin/env bash
# Installs what the tests need where missing (scripts/deps/test.txt), builds
# with the tests, and runs every test. Tests that need a window get a virtual X
# server (Xvfb) started here and stopped at the end; offscreen tests need none.
# Exits non-zero on any failure.
#
#   bash scripts/test.sh [CTEST_OPTION...]
#
# CTEST_OPTIONs choose a part of the tests, e.g. `-L offscreen` or `-R faults`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests test
cd build
# No sound server on build machines: tests pick SDL's dummy or disk driver themselves.
# A test that times out runs once more: Mesa's software rasteriser has been seen,
# rarely, to hang a test program at its exit (joining a worker thread that waits
# at a barrier), after every check had passed. ctest's output still names the
# timeout; a test that hangs every time still fails.
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2 --timeout 600 \
  --repeat after-timeout:2 "$@"
