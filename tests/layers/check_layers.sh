#!/usr/bin/env bash
# Checks that the program's includes point only downward through its layers:
#   fixed_gl  <  assets, sound  <  runtime  <  scenes  <  show  <  platform  <  app
# (fixed_gl, the fixed-function OpenGL of the web page, is reached only as
# <GL/gl.h>: it includes nothing of the others, and they none of its files),
# and that
#   - no scene includes another scene (only its own header),
#   - no platform folder includes another platform folder (the files directly
#     in platform/, platform.h among them, are shared),
#   - no file below platform/ (fixed_gl/ included) includes a window, GL-context, dialog or audio
#     toolkit (GLUT, OSMesa, GLX, FLTK, SDL, X11, windows.h); sound/'s backend
#     sources may use their audio library, its headers may not.
# Prints every offending line and exits 1 when there is one.
#
# Usage: check_layers.sh [SOURCE_ROOT]   (default: the repository this file is in)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

# The layers each folder may include from (besides system and library headers).
allowed() {
  case $1 in
    fixed_gl) echo "fixed_gl" ;;
    assets) echo "assets" ;;
    sound) echo "sound" ;;
    runtime) echo "assets runtime" ;;
    scenes) echo "assets runtime scenes" ;;
    show) echo "assets runtime scenes show" ;;
    platform) echo "assets sound runtime scenes show platform" ;;
    app) echo "assets sound runtime scenes show platform app" ;;
  esac
}

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

for layer in fixed_gl assets sound runtime scenes show platform app; do
  [ -d "$layer" ] || { fail "$layer" "the layer's folder is missing"; continue; }
  ok=" $(allowed "$layer") "
  # Every quoted include of the layer at once: file:line:target.
  while IFS=: read -r file line target; do
    top=${target%%/*}
    # Includes without a folder are the library's own (e.g. <GL/gl.h> is angle-bracketed).
    [ "$top" = "$target" ] && continue
    if [[ $ok != *" $top "* ]]; then
      fail "$file:$line" "$layer/ includes $target from the layer above or beside it"
      continue
    fi
    if [ "$layer" = scenes ] && [ "$top" = scenes ]; then
      own=${file##*/}
      own=scenes/${own%.*}.h
      [ "$target" = "$own" ] || fail "$file:$line" "a scene includes another scene ($target)"
    fi
    # The files directly in platform/ (platform.h, framebuffer_calls.h) are every platform's.
    if [ "$layer" = platform ] && [ "$top" = platform ] && [[ ${target#platform/} == */* ]]; then
      mine=${file#platform/}
      mine=${mine%%/*}
      theirs=${target#platform/}
      theirs=${theirs%%/*}
      [ "$mine" = "$theirs" ] || fail "$file:$line" "platform/$mine includes another platform ($target)"
    fi
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
           xargs -0 -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
           sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1:\2:\3/')
done

# Below the platform layer nothing sees a toolkit (sound's headers included).
toolkits='<(GL/(glut|freeglut|freeglut_std|osmesa|glx)\.h|FL/|SDL|SDL2/|windows\.h|X11/)'
while IFS= read -r hit; do
  fail "${hit%%:*}" "below platform/, a toolkit is included: ${hit#*:*:}"
done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*$toolkits" \
           $(find fixed_gl assets runtime scenes show -type f \( -name '*.h' -o -name '*.cpp' \) | sort) \
           $(find sound -type f -name '*.h' | sort) /dev/null)

if [ "$failures" -ne 0 ]; then
  echo "check_layers.sh: $failures include(s) break the layering" >&2
  exit 1
fi
echo "check_layers.sh: the layering holds"
