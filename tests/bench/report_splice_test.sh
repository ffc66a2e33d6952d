#!/usr/bin/env bash
# The benchmark scripts' report writer (bench/report.sh): a table of documents
# as they may stand before a --write, and what must stand after it.
set -uo pipefail
source "$(dirname "$0")/../../bench/report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
printf 'new figures\n' >"$work/report.md"

# expect NAME BEFORE (a file's text, or - for no file) AFTER
expect() {
  local name=$1 before=$2 after=$3 doc="$work/$1/performance.md"
  mkdir -p "$work/$name"
  [[ $before == - ]] || printf '%s' "$before" >"$doc"
  if ! report_splice "$doc" bench/run.sh "$work/report.md"; then
    echo "FAIL: $name: the writer failed"; failed=1; return
  fi
  if [[ "$(cat "$doc")" != "$after" ]]; then
    echo "FAIL: $name: got"; sed 's/^/    /' "$doc"; failed=1; return
  fi
  if [[ -n "$(find "$work/$name" -name '.performance.md.*')" ]]; then
    echo "FAIL: $name: a temporary file was left behind"; failed=1; return
  fi
  echo "ok: $name"
}

b='<!-- bench/run.sh: report begins -->'
e='<!-- bench/run.sh: report ends -->'
wb='<!-- bench/web_run.sh: report begins -->'
we='<!-- bench/web_run.sh: report ends -->'

expect "no document yet" - "# Performance

$b
new figures
$e"
expect "a document of the user's without markers keeps every line" "# Notes
hand-written
" "# Notes
hand-written

$b
new figures
$e"
expect "the old report is replaced, the notes around it stay" "# Performance
intro
$b
old figures
more old figures
$e
closing notes
" "# Performance
intro
$b
new figures
$e
closing notes"
expect "the other script's report is left alone" "$wb
web figures
$we
$b
old
$e
" "$wb
web figures
$we
$b
new figures
$e"

# A report that cannot be read leaves the document as it was.
mkdir -p "$work/unreadable"
printf 'keep me\n' >"$work/unreadable/performance.md"
if report_splice "$work/unreadable/performance.md" bench/run.sh "$work/unreadable/no-such-report" 2>/dev/null; then
  echo "FAIL: a missing report was written as if it were empty"; failed=1
elif [[ "$(cat "$work/unreadable/performance.md")" != "keep me" ]]; then
  echo "FAIL: a missing report changed the document"; failed=1
else
  echo "ok: a missing report fails and leaves the document as it was"
fi
exit $failed
