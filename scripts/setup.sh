#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
# Usage: scripts/setup.sh [run]
#   run: only what building and running the configurator and rx240ctl need (scripts/run.sh);
#   without it: everything, the tests' desktops, shells and tools too (scripts/test.sh).
set -euo pipefail

# Building and running: the compiler, Qt and the libraries we link, the session bus, Qt on
# Wayland, and the schemas of the desktop's pointer settings.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl1-mesa-dev libudev-dev
    libglib2.0-dev gsettings-desktop-schemas libxi-dev libxcb1-dev
    dbus qt6-wayland
)
if [ "${1:-}" != run ]; then
    packages+=(
        libgtest-dev libgmock-dev qt6-declarative-dev
        clang libclang-rt-14-dev
        xvfb xauth fonts-noto-cjk fonts-dejavu-core qt6-translations-l10n
        weston sway foot zsh fish
        openbox xdotool x11-utils
        dpkg-dev rpm desktop-file-utils appstream
        gnome-shell gnome-shell-extension-appindicator gjs libglib2.0-bin kwin-wayland trayer
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
