# Shared by the benchmark scripts (bench/run.sh, bench/web_run.sh): the lines
# that say when and where a report was measured, and the writing of a report
# into docs/performance.md. Source it; it defines functions only.

# "- Measured: <UTC time>, commit <hash>" and "- CPU: <model>, <n> logical cores",
# for the repository at $1.
report_machine_lines() {
  echo "- Measured: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$1" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) logical cores"
}

# report_splice DOC TAG REPORT: puts the file REPORT into DOC between the
# lines "<!-- TAG: report begins -->" and "<!-- TAG: report ends -->",
# replacing what stood there; everything else in DOC stays. A DOC without the
# markers gets them at its end (a new DOC starts with "# Performance"). DOC is
# replaced in one step, from a temporary file beside it: a reader never sees
# half a file, and a failed run leaves it as it was.
report_splice() {
  local doc=$1 tag=$2 report=$3
  local begin="<!-- $tag: report begins -->" end="<!-- $tag: report ends -->"
  local dir staged
  if [[ ! -r $report ]]; then
    echo "report_splice: cannot read the report $report; $doc left as it was" >&2
    return 1
  fi
  dir=$(dirname "$doc")
  mkdir -p "$dir"
  staged=$(mktemp "$dir/.$(basename "$doc").XXXXXX")
  {
    if [[ -f $doc ]]; then cat "$doc"; else echo "# Performance"; fi
    if [[ ! -f $doc ]] || ! grep -qxF "$begin" "$doc"; then
      echo
      echo "$begin"
      echo "$end"
    fi
  } | awk -v begin="$begin" -v end="$end" -v report="$report" '
        $0 == begin { print; while ((getline line < report) > 0) print line; skip = 1; next }
        $0 == end { skip = 0 }
        !skip { print }' >"$staged" || { rm -f "$staged"; return 1; }
  chmod 644 "$staged"
  mv "$staged" "$doc"
}
