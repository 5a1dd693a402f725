#!/usr/bin/env bash
# Installs what is missing, builds, and grounds the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
./build/ostrel examples/closure.lp
