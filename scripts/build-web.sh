#!/usr/bin/env bash
# Builds Morvane as one web page on Debian: installs what is missing (the
# build's and the web page's shares, scripts/deps/run.txt and web.txt), has the
# native build make the assets (the content tools run on this machine), then
# compiles to WebAssembly with emscripten into build-web/:
#   build-web/morvane.html                  the page: the program and its assets in one file
#   build-web/morvane-<version>-web.zip     the page and its readme
# Usage: scripts/build-web.sh [--native-build DIR]   (default: build/)
set -euo pipefail
cd "$(dirname "$0")/.."

deps_share=web
. scripts/native_assets.sh "$@"

# Debian's emscripten runs its JavaScript tools on the system's node, which
# must find Debian's node modules (acorn and friends) where Debian keeps them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web \
  -DCMAKE_BUILD_TYPE=Release \
  -DMORVANE_NATIVE_ASSET_DIR="$native_assets" >/dev/null
cmake --build build-web -j2
(cd build-web && cpack -G ZIP >/dev/null)
ls -l build-web/morvane.html build-web/morvane-*-web.zip
