#!/usr/bin/env bash
# Builds the Debian package here and checks it on a clean Debian of the release
# named (bookworm: Debian 12, trixie: Debian 13): a minimal tree made with
# debootstrap, the package installed there with apt (which brings its
# dependencies), then the program run on a virtual display: the setup dialog
# appears, "MORVANE" opens the show, q ends it with exit code 0. Needs root
# (chroot) and the network to Debian's archive. Not part of the tests.
#
#   sudo bash scripts/package_check.sh [bookworm|trixie] [--keep]
#
# The release is bookworm unless named. The package is built in a build tree
# of its own and the Debian tree is made, each fresh in a new folder from
# mktemp on every run and removed at the end (--keep leaves them and says
# where): run as root, the check never writes into the user's build/
# (root-owned files there would stop the user's next build), and a tree this
# run did not make is never used (scripts/debian_tree.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian_tree.sh
usage() {
  echo "usage: sudo bash scripts/package_check.sh [bookworm|trixie] [--keep]" >&2
  exit 2
}
release=bookworm
for arg in "$@"; do
  case $arg in
    --keep) debian_tree_keep=1 ;;
    -*) usage ;;
    *) debian_tree_release_ok "$arg" || usage; release=$arg ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  echo "package_check.sh: needs root (debootstrap, mount, chroot)" >&2
  exit 1
fi

build_dir=
cleanup() {
  if [ -n "$build_dir" ]; then
    if [ "$debian_tree_keep" -eq 1 ]; then
      echo "package_check.sh: the build tree stays in $build_dir" >&2
    else
      rm -rf "$build_dir"
    fi
  fi
  debian_tree_remove
}
debian_tree_traps cleanup

bash scripts/install-deps.sh run
build_dir=$(mktemp -d -t morvane-deb-build.XXXXXX)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=OFF \
  -DMORVANE_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" >/dev/null
(cd "$build_dir" && cpack >/dev/null)
debs=("$build_dir"/morvane_*_amd64.deb)
[ -e "${debs[-1]}" ] || { echo "package_check.sh: cpack made no .deb" >&2; exit 1; }
deb=${debs[-1]}

debian_tree_make "$release"
mount -t proc proc "$debian_tree/proc"
cp "$deb" "$debian_tree/root/morvane.deb"
debian_tree_run /bin/bash -c 'apt-get update -qq &&
  apt-get install -y -qq /root/morvane.deb xvfb xauth xdotool >/dev/null'

cat >"$debian_tree/root/try.sh" <<'TRY'
#!/bin/bash
set -u
export SDL_AUDIODRIVER=dummy
# The X server picks a free display itself: the chroot shares the machine's
# abstract sockets, where a fixed number may be taken.
rm -f /root/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/root/display >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
for _ in $(seq 50); do [ -s /root/display ] && break; sleep 0.1; done
[ -s /root/display ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n 1 /root/display)
for f in /usr/bin/morvane /usr/bin/morvane-capture /usr/share/applications/morvane.desktop \
         /usr/share/icons/hicolor/32x32/apps/morvane.png; do
  [ -e "$f" ] || { echo "missing $f"; exit 1; }
done
morvane >/root/morvane.log 2>&1 &
pid=$!
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Morvane$' | head -n 1)
[ -n "$dialog" ] || { echo "no setup dialog"; exit 1; }
# Untick "Fullscreen", then press "MORVANE" (Arial 8 pt dialog units: 6 x 13 pixels).
xdotool mousemove --window "$dialog" 178 74 click 1; sleep 0.3
xdotool mousemove --window "$dialog" 210 110 click 1
show=$(timeout 30 xdotool search --sync --onlyvisible --name '^MORVANE::ZELTAK$' | head -n 1)
[ -n "$show" ] || { echo "the show did not open"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$show")"
echo "show window ${WIDTH}x${HEIGHT}"
sleep 3
xdotool mousemove --window "$show" 50 50 key q
wait $pid
code=$?
echo "exit code $code, output: '$(cat /root/morvane.log)'"
[ $code -eq 0 ] && [ ! -s /root/morvane.log ]
TRY
chmod +x "$debian_tree/root/try.sh"
debian_tree_run /root/try.sh
echo "the package installs and runs on a clean $release"
