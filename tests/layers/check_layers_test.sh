#!/usr/bin/env bash
# The layering check finds each kind of wrong include in a small tree, and
# passes the same tree without it. One case per line: file, the line planted
# in it, and whether the check must fail.
set -uo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clean_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{fixed_gl/include/GL,assets,sound,runtime,scenes,show,platform/glut,platform/fltk,app}
  cd "$work/tree" || exit 2
  printf '#include <GL/gl.h>\n#include <GLES2/gl2.h>\n#include "fixed_gl/state.h"\n' >fixed_gl/batch.cpp
  echo '#include "assets/a.h"' >assets/a.cpp
  echo '#include "sound/s.h"' >sound/s.cpp
  printf '#include <GL/gl.h>\n#include "assets/a.h"\n' >runtime/r.h
  printf '#include "scenes/one.h"\n#include "runtime/r.h"\n' >scenes/one.cpp
  printf '#include "scenes/two.h"\n' >scenes/two.cpp
  printf '#include "scenes/one.h"\n#include "scenes/two.h"\n' >show/table.cpp
  printf '#include <GL/freeglut.h>\n#include "platform/platform.h"\n#include "platform/glut/d.h"\n' >platform/glut/d.cpp
  printf '#include <FL/Fl.H>\n#include "show/table.h"\n' >platform/fltk/f.cpp
  printf '#include "platform/platform.h"\n#include "sound/s.h"\n' >app/main.cpp
}

failures=0
while IFS='|' read -r file planted must_fail; do
  clean_tree
  [ -n "$file" ] && mkdir -p "$(dirname "$file")" && echo "$planted" >>"$file"
  if bash "$check" "$work/tree" >/dev/null 2>"$work/said"; then result=pass; else result=fail; fi
  if [ "$result" != "$must_fail" ]; then
    echo "FAIL: '$planted' in ${file:-(nothing)}: the check said $result, expected $must_fail" >&2
    cat "$work/said" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
||pass
runtime/r.cpp|#include "show/timeline.h"|fail
runtime/r.cpp|#include "scenes/one.h"|fail
scenes/one.cpp|#include "scenes/two.h"|fail
scenes/one.cpp|#include "show/table.h"|fail
show/table.cpp|#include "platform/platform.h"|fail
assets/a.cpp|#include "sound/s.h"|fail
sound/s.cpp|#include "runtime/r.h"|fail
platform/glut/d.cpp|#include "app/start_up.h"|fail
platform/glut/d.cpp|#include "platform/fltk/f.h"|fail
platform/glut/d.cpp|#include "platform/shared.h"|pass
show/table.cpp|#include "platform/shared.h"|fail
runtime/r.h|#include <GL/glut.h>|fail
show/t.h|#include <GL/osmesa.h>|fail
scenes/one.h|#include <FL/Fl.H>|fail
sound/s.h|#include <SDL2/SDL.h>|fail
runtime/r.h|#include <windows.h>|fail
runtime/r.cpp|#include <GL/freeglut.h>|fail
show/frame.cpp|#include <X11/Xlib.h>|fail
sound/sdl/out.cpp|#include <SDL2/SDL.h>|pass
fixed_gl/batch.cpp|#include "runtime/r.h"|fail
fixed_gl/batch.cpp|#include "assets/a.h"|fail
fixed_gl/batch.cpp|#include <GL/osmesa.h>|fail
runtime/r.cpp|#include "fixed_gl/state.h"|fail
platform/glut/d.cpp|#include "fixed_gl/state.h"|fail
app/main.cpp|#include "show/frame.h"|pass
CASES

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check_layers_test.sh: every case as expected"
