#!/usr/bin/env bash
# The clang check on a small build's compile commands, written as CMake writes
# them (a launcher before the compiler, output and dependency options): it
# passes clean files, and fails each planted fault, naming its file.
#
#   clang_check_test.sh PYTHON CLANG_CHECK_PY
set -uo pipefail
python=$1
check=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
echo 'int twice(int x) { return 2 * x; }' >clean.c
printf '#include <vector>\nint count() { std::vector<int> v{1, 2}; return static_cast<int>(v.size()); }\n' >clean.cpp
echo 'start: ret' >start.S

# compile_commands.json for clean.c, clean.cpp, start.S and the file given.
commands() {
  local entries=() f std
  for f in clean.c clean.cpp start.S "$@"; do
    case $f in *.c) std=c11 ;; *) std=c++20 ;; esac
    entries+=("{\"directory\": \"$work\", \"file\": \"$work/$f\",
      \"command\": \"ccache /usr/bin/c++ -DNAME=1 -I$work -Wall -Wextra -Wshadow -std=$std -MD -MT $f.o -MF $f.o.d -o $f.o -c $work/$f\"}")
  done
  (IFS=,; echo "[${entries[*]}]") >compile_commands.json
}

failures=0
# One case a line: the file planted (none: nothing), its text, and pass or fail.
while IFS='|' read -r file text expected; do
  if [ -n "$file" ]; then printf '%b' "$text" >"$file"; commands "$file"; else commands; fi
  if "$python" "$check" compile_commands.json --jobs 2 >out 2>said; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: ${file:-nothing planted}: the check said $got, expected $expected" >&2
    cat said >&2
    failures=$((failures + 1))
  elif [ "$expected" = fail ] && ! grep -q "$file" said; then
    echo "FAIL: $file: the failure does not name the file" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
||pass
unused.cpp|int f() { int unused = 1; return 0; }\n|fail
shadow.cpp|int x;\nint f(int y) { int x = y; return x; }\n|fail
undeclared.cpp|int f() { return SEEK_SET; }\n|fail
defined.cpp|int f() { return NAME; }\n|pass
CASES
[ $failures -eq 0 ] || exit 1
echo "the clang check passes clean files and finds each planted fault"
