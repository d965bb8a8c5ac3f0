#!/usr/bin/env bash
# Builds and runs every test: a normal build, then an AddressSanitizer + UBSan build, then a
# short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== normal build"
# Tests on: scripts/run.sh builds the same folder without them.
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRX_TESTS=ON
ctest --test-dir build --output-on-failure -j "$jobs"
scripts/install-check.sh build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DRX_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRX_FUZZ=ON \
    -DRX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers
seconds=${RX_FUZZ_SECONDS:-20}
for target in build-fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    seeds=fuzz/corpus/${name#fuzz_}
    [ -d "$seeds" ] || seeds=""
    echo "-- $name for ${seconds}s"
    # A finding fails the run; its input is kept in build-fuzz/findings for a look.
    mkdir -p build-fuzz/findings
    if ! "$target" -max_total_time="$seconds" -artifact_prefix=build-fuzz/findings/ "$corpus" $seeds \
        >build-fuzz/$name.log 2>&1; then
        tail -n 40 build-fuzz/$name.log
        echo "$name found a fault"
        exit 1
    fi
    tail -n 1 build-fuzz/$name.log
    rm -rf "$corpus"
done
echo "== all tests passed"
