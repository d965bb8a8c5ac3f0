#!/usr/bin/env bash
# Builds and starts the RX-240 configurator. With no RX-240 attached it runs against the
# virtual RX-240; without a display it shows the command-line tool instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building and running need, and only the programs with their files: the tests
# (scripts/test.sh) need much more of both.
scripts/setup.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRX_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target rx240 rx240ctl factory_files skins manual
ctl=build/bin/rx240ctl

virtual=()
if "$ctl" status >/dev/null 2>&1; then
    echo "RX-240 found."
else
    echo "No RX-240 attached (or no access to it, see README): using the virtual RX-240."
    virtual=(--virtual-mouse)
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting the configurator. It lives in the notification area: click its icon to open it."
    exec build/bin/rx240 "${virtual[@]}"
fi

echo "No display: showing the command-line tool instead of the configurator."
echo "== rx240ctl ${virtual[*]} --trace status"
"$ctl" "${virtual[@]}" --trace status
echo
echo "== rx240ctl ${virtual[*]} show"
"$ctl" "${virtual[@]}" show || echo "(rx240ctl show ended with exit status $?)"
echo
echo "== rx240ctl ${virtual[*]} listen --count 5 (ends after five notices)"
"$ctl" "${virtual[@]}" listen --count 5
echo
echo "That was rx240ctl; see README.md for the rest. With a display, scripts/run.sh starts the configurator."
