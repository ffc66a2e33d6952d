#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Morvane need.
# Only missing packages are installed; apt-get runs through sudo when we are not root.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config git python3
  # display: OpenGL 1.1 + GLU from Mesa, freeglut for the window, OSMesa for offscreen rendering
  libgl-dev libglu1-mesa-dev freeglut3-dev libosmesa6-dev libgl1-mesa-dri
  # sound: libpulse for sound servers, SDL2 for every other output, libmpg123 to decode,
  # libmp3lame to encode the track; PulseAudio and PipeWire (with its PulseAudio service and
  # session bus) for the picture/sound sync test
  libpulse-dev libsdl2-dev libmpg123-dev libmp3lame-dev
  pulseaudio pipewire pipewire-pulse wireplumber dbus
  # setup dialog and fonts
  libfltk1.3-dev fonts-liberation libfreetype-dev
  fonts-dosis fonts-ferrite-core fonts-eurofurence
  # pictures written by tests and tools
  libpng-dev
  # the soundtrack's analysis (tools/music/analyse_track.py)
  python3-numpy python3-scipy
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # window tests, video capture, audio inspection
  xvfb xauth xdotool x11-utils imagemagick ffmpeg sox valgrind linux-perf
  # release package: manual page from --help, and Debian's own checks of the package
  help2man lintian desktop-file-utils
  # the Windows build (scripts/build-windows.sh) and its tests under wine; pactl and parec
  # for the private sound server those tests record
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
