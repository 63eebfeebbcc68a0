#!/usr/bin/env bash
# Sets up, builds and starts Kelmot (arguments are passed on to it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -x build/app/kelmot ]; then
  exec build/app/kelmot "$@"
fi
echo "The desktop program is not built yet. Built so far:"
find build -maxdepth 3 -type f -executable \( -name 'ryx_server*' -o -path 'build/bench/*' \) | sort
