#!/usr/bin/env bash
# Sets up, builds and starts Kelmot (arguments are passed on to it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -x build/bin/kelmot ]; then
  exec build/bin/kelmot "$@"
fi
echo "The desktop program is not built yet. Built so far:"
ls build/bin build/bench 2>/dev/null
