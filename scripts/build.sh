#!/usr/bin/env bash
# Usage: scripts/build.sh BUILD_DIR [cmake options...]  - configures and builds into BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
