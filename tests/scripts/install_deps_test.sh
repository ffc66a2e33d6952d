#!/usr/bin/env bash
# The package lists as install-deps.sh reads them for each release: a small
# set of lists with a renamed package, a list taken in twice and a malformed
# line, then the project's own lists, each read for both releases.
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts/deps"
cp "$source_dir/scripts/install-deps.sh" "$work/scripts/"
cat >"$work/scripts/deps/tools.txt" <<'LIST'
# a comment line
plain            # the same everywhere
moved trixie:moved2 sid:moved3   # renamed on two releases
@base
LIST
cat >"$work/scripts/deps/base.txt" <<'LIST'
basic
plain            # also here: listed once
@tools
LIST
echo 'broken bookworm' >"$work/scripts/deps/broken.txt"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# One case a line: release, purposes, the packages listed (in order) or "error".
while IFS='|' read -r release purposes expected; do
  if got=$(bash "$work/scripts/install-deps.sh" --list "$release" $purposes 2>"$work/said" | tr '\n' ' ');
  then got=${got% }; else got=error; fi
  [ "$got" = "$expected" ] || fail "$release $purposes: listed '$got', expected '$expected'"
done <<'CASES'
bookworm|tools|plain moved basic
trixie|tools|plain moved2 basic
sid|tools|plain moved3 basic
trixie|base|basic plain moved2
bookworm|broken|error
trixie|nothing|error
CASES

# The project's own lists: every purpose reads on both releases, and a release
# changes no more than the names it is told to.
for purpose in $(cd "$source_dir/scripts/deps" && ls *.txt | sed 's/\.txt$//'); do
  for release in bookworm trixie; do
    bash "$source_dir/scripts/install-deps.sh" --list "$release" "$purpose" >"$work/$release" 2>"$work/said" ||
      { fail "$purpose on $release: $(cat "$work/said")"; continue; }
    [ -s "$work/$release" ] || fail "$purpose on $release lists nothing"
  done
  [ "$(wc -l <"$work/bookworm")" = "$(wc -l <"$work/trixie")" ] ||
    fail "$purpose: bookworm and trixie list different numbers of packages"
done

[ $failures -eq 0 ] || exit 1
echo "install-deps lists: all cases pass"
