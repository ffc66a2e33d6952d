#!/usr/bin/env bash
# Builds the Debian package and checks it on a clean Debian 12: a minimal
# bookworm made with debootstrap, the package installed there with apt (which
# brings its dependencies), then the program run on a virtual display: the
# setup dialog appears, "MORVANE" opens the show, q ends it with exit code 0.
# Needs root (chroot) and the network to Debian's archive. Not part of the tests.
#
#   sudo bash scripts/package_check.sh [ROOT_DIR]    (default /tmp/morvane-deb12)
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=${1:-/tmp/morvane-deb12}

bash scripts/build.sh >/dev/null
(cd build && cpack >/dev/null)
deb=$(ls build/morvane_*_amd64.deb | tail -n 1)

command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
if [ ! -x "$root_dir/bin/bash" ]; then
  debootstrap --variant=minbase bookworm "$root_dir" http://deb.debian.org/debian >/dev/null
fi
mountpoint -q "$root_dir/proc" || mount -t proc proc "$root_dir/proc"
trap 'umount "$root_dir/proc" 2>/dev/null || true' EXIT
cp "$deb" "$root_dir/root/morvane.deb"
chroot "$root_dir" /bin/bash -c 'export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq /root/morvane.deb xvfb xauth xdotool >/dev/null'

cat >"$root_dir/root/try.sh" <<'TRY'
#!/bin/bash
set -u
export SDL_AUDIODRIVER=dummy DISPLAY=:77
Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
sleep 2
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
chmod +x "$root_dir/root/try.sh"
chroot "$root_dir" /root/try.sh
echo "the package installs and runs on a clean Debian 12"
