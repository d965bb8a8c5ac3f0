#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DRX_TESTS=ON
for b in build/bin/bench_*; do
    [ -x "$b" ] || continue
    # The yardstick program runs until killed; bench_configurator starts it itself.
    [ "$(basename "$b")" = bench_minimal_widget ] && continue
    echo "== $(basename "$b")"
    "$b"
done
