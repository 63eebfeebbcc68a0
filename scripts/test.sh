#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the compiler cache served to this build alone (its overall counters span every build).
# Set before setup.sh, which may install ccache on a fresh machine.
stats=$(mktemp)
trap 'rm -f "$stats"' EXIT
export CCACHE_STATSLOG="$stats"
scripts/setup.sh
if command -v ccache >/dev/null; then
  echo "Compiler cache of this build:"
  # ccache 4.7 crashes on an empty statistics log, as a build that compiled nothing leaves.
  if [ -s "$stats" ]; then ccache --show-log-stats; else echo "nothing compiled"; fi
  unset CCACHE_STATSLOG
fi
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
