#!/usr/bin/env bash
# Builds Morvane for 64-bit Windows on Debian: installs what is missing (the
# build's and the cross compiler's shares, scripts/deps/run.txt and windows.txt),
# has the native build make the assets (the content tools run on this machine),
# then cross-compiles into build-windows/:
#   build-windows/morvane.exe                   the program
#   build-windows/morvane-<version>-win64.zip   the program and its readme
# Usage: scripts/build-windows.sh [--native-build DIR]   (default: build/)
set -euo pipefail
cd "$(dirname "$0")/.."

deps_share=windows
. scripts/native_assets.sh "$@"

# The toolchain is chosen once, when the build folder is made.
toolchain=()
if [ ! -f build-windows/CMakeCache.txt ]; then
  toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
fi
cmake -S . -B build-windows "${toolchain[@]}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DMORVANE_NATIVE_ASSET_DIR="$native_assets" >/dev/null
cmake --build build-windows -j2
if [ -f build-windows/morvane.exe ]; then
  (cd build-windows && cpack -G ZIP >/dev/null)
  ls -l build-windows/morvane.exe build-windows/morvane-*-win64.zip
fi
