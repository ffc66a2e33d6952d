#!/usr/bin/env bash
# Installs what is missing, then configures and builds Morvane into build/.
#
#   bash scripts/build.sh [--tests] [PURPOSE...]
#
# Installs the packages of building and watching (scripts/deps/run.txt) and of
# any further PURPOSE named (see scripts/install-deps.sh). --tests builds the
# tests and benchmarks too; without it a fresh build/ is made without them (so
# watching needs no test tools), and an existing build/ keeps what it has.
# MORVANE_WERROR=1 in the environment makes compiler warnings errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=0
purposes=(run)
for arg in "$@"; do
  case $arg in
    --tests) with_tests=1 ;;
    -*) echo "usage: $0 [--tests] [PURPOSE...]" >&2; exit 2 ;;
    *) purposes+=("$arg") ;;
  esac
done
bash scripts/install-deps.sh "${purposes[@]}"
options=()
if [ $with_tests -eq 1 ]; then
  options=(-DMORVANE_TESTS=ON -DMORVANE_BENCH=ON)
elif [ ! -f build/CMakeCache.txt ]; then
  options=(-DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF)
fi
if [ "${MORVANE_WERROR:-0}" = 1 ]; then
  options+=(-DMORVANE_WERROR=ON)
else
  options+=(-DMORVANE_WERROR=OFF)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)"
