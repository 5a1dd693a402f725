#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then configures and
# builds. Usage: scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]; OSTREL_EXTRA_PACKAGES
# names further packages to install (the tests' peer solvers).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ flex bison libgtest-dev ${OSTREL_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir"
