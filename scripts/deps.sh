#!/usr/bin/env bash
# Installs the Debian packages Playbox needs to build, test and run, when any are missing.
# scripts/deps.sh --report: also those of the performance report.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libfreetype-dev fonts-noto-cjk
  libbox2d-dev libbullet-dev libsqlite3-dev libstb-dev libpng-dev nlohmann-json3-dev libcli11-dev
  librsvg2-bin sox espeak-ng libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick python3 graphviz
)
# The performance report (tools/perf_report) also plots and measures a reference game.
if [ "${1:-}" = "--report" ]; then
  packages+=(gnuplot-nox neverball)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
