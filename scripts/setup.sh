#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds everything into build/. Used by run.sh, test.sh and CI.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev libgl-dev libxml2-dev libzip-dev libsqlite3-dev zlib1g-dev
          libcpp-httplib-dev picojson-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-liberation)
# The strict ODX reader the tests judge exports by (../shared/odxtools) runs on Debian's python3.
packages+=(python3 python3-bitstruct python3-jinja2 python3-can python3-deprecation python3-packaging python3-rich
           python3-typing-extensions python3-humanfriendly python3-pyelftools python3-bs4 python3-six)
# One query for all of them: a fresh query per package made the run slow when all are there.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/install ok installed$/ {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
