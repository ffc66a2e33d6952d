# Sourced by the scripts that build for another platform (build-windows.sh,
# build-web.sh), after `cd` to the repository: reads their one option
# (--native-build DIR, default build/), installs what is missing for the
# native build and for `deps_share` (scripts/deps/<share>.txt), has the native
# build make the assets (the content tools run on this machine), and sets
# native_assets to the folder that holds them.
native=build
while [ $# -gt 0 ]; do
  case "$1" in
    --native-build) native="$2"; shift 2 ;;
    *) echo "usage: $0 [--native-build DIR]" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh run "$deps_share"
# A fresh native build is only there for the assets: no tests, no benchmarks.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
fi
cmake --build "$native" -j2 --target generated_assets
native_assets="$(cd "$native" && pwd)/assets"
