#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the compiler cache served to this build alone (its overall counters span every build).
stats=""
if command -v ccache >/dev/null; then
  stats=$(mktemp)
  trap 'rm -f "$stats"' EXIT
  export CCACHE_STATSLOG="$stats"
fi
scripts/setup.sh
if [ -n "$stats" ]; then
  echo "Compiler cache of this build:"
  ccache --show-log-stats
  unset CCACHE_STATSLOG
fi
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
