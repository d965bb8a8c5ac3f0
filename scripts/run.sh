#!/usr/bin/env bash
# Builds and starts the RX-240 tool. With no RX-240 attached it uses the virtual RX-240.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctl=build/bin/rx240ctl

if "$ctl" status >/dev/null 2>&1; then
    echo "RX-240 found."
    exec "$ctl" --trace listen
fi
echo "No RX-240 attached: using the virtual RX-240."
echo "== rx240ctl --virtual --trace status"
"$ctl" --virtual --trace status
echo
echo "== rx240ctl --virtual listen (the virtual mouse presses its buttons; Ctrl+C ends)"
exec "$ctl" --virtual listen
