#!/usr/bin/env bash
# Where the compile time of a build went, from ninja's log: the slowest compile steps and the
# compiler time summed by folder. Run it after a build to see what a change cost; after a cold
# build in a fresh folder it tells what a cold build costs.
#   scripts/build-times.sh [--last] [build folder] [number of slowest steps]
# Each step counts with its latest time in the log, steps the build no longer has left out;
# --last keeps only the steps of the last ninja run.
set -euo pipefail
cd "$(dirname "$0")/.."
last=0
if [ "${1:-}" = "--last" ]; then
  last=1
  shift
fi
build="${1:-build}"
top="${2:-10}"
log="$build/.ninja_log"
[ -f "$log" ] || { echo "no $log: build first (cmake --build $build)" >&2; exit 1; }

# What the build makes now, so that steps of removed sources don't count.
outputs=$(mktemp)
trap 'rm -f "$outputs"' EXIT
if command -v ninja >/dev/null && [ -f "$build/build.ninja" ]; then
  ninja -C "$build" -t targets all 2>/dev/null | sed 's/: [^:]*$//' >"$outputs"
fi

# One line per step: seconds, output. A later line of an output replaces an earlier one; a new
# ninja run starts where the end times fall back (ninja writes a run's steps as they end).
steps=$(awk -F'\t' -v last="$last" '
  FNR == NR { keep[$0] = 1; any = 1; next }
  /^#/ { next }
  {
    if (n && $2 + 0 < prev) { run++ }
    prev = $2 + 0
    if (!($4 in at)) order[++n] = $4
    at[$4] = sprintf("%.3f", ($2 - $1) / 1000); runOf[$4] = run
  }
  END {
    for (i = 1; i <= n; ++i) {
      o = order[i]
      if (any && !(o in keep)) continue
      if (last && runOf[o] != run) continue
      print at[o] "\t" o
    }
  }' "$outputs" "$log")
[ -n "$steps" ] || { echo "$log holds no steps" >&2; exit 1; }

# The folder a step is charged to: tests/<x> and platform/<x> (one level deeper for
# tests/platform/<x> and tests/dialogs/<x>), each system folder, and "pch" for the
# precompiled headers built at the root.
folder_of='
  function folder(path,   p, n, f) {
    if (path ~ /\.(gch|pch)$/ || path ~ /^CMakeFiles\//) return "pch"
    n = split(path, p, "/")
    f = p[1]
    if (f == "tests" || f == "platform") {
      f = f "/" p[2]
      if ((p[2] == "platform" || p[2] == "dialogs") && n > 3 && p[3] != "CMakeFiles") f = f "/" p[3]
    }
    return f
  }'

compiles=$(printf '%s\n' "$steps" | awk -F'\t' '$2 ~ /\.(o|gch|pch)$/')
echo "Compile steps of $build: $(printf '%s\n' "$compiles" | grep -c .)," \
     "$(printf '%s\n' "$compiles" | awk -F'\t' '{ s += $1 } END { printf "%.0f", s }') s of compiler time" \
     "(all steps: $(printf '%s\n' "$steps" | awk -F'\t' '{ s += $1 } END { printf "%.0f", s }') s)"
echo
echo "The $top slowest compile steps (s):"
printf '%s\n' "$compiles" | sort -t$'\t' -k1,1 -rn | head -n "$top" |
  awk -F'\t' '{ o = $2; sub(/\/CMakeFiles\/[^\/]*\.dir\//, "/", o); sub(/\.o$/, "", o); printf "%8.1f  %s\n", $1, o }'
echo
echo "Compiler time by folder (s, steps):"
printf '%s\n' "$compiles" | awk -F'\t' "$folder_of"'
  { f = folder($2); s[f] += $1; c[f]++ }
  END { for (f in s) printf "%8.1f  %5d  %s\n", s[f], c[f], f }' | sort -k1,1 -rn
echo
printf '%s\n' "$compiles" | awk -F'\t' "$folder_of"'
  { f = folder($2); g = f ~ /^tests\// ? "tests" : f ~ /^platform\// ? "platform" : f == "pch" ? "pch" : "system folders"
    s[g] += $1; t += $1 }
  END { for (g in s) printf "%8.1f  %3.0f%%  %s\n", s[g], 100 * s[g] / t, g }' | sort -k1,1 -rn
