#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run. Safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl1-mesa-dev libudev-dev
    libglib2.0-dev gsettings-desktop-schemas libxi-dev
    libgtest-dev libgmock-dev qt6-declarative-dev
    clang libclang-rt-14-dev
    xvfb xauth dbus fonts-noto-cjk fonts-dejavu-core qt6-translations-l10n
    qt6-wayland weston sway foot zsh fish
    libxcb1-dev openbox xdotool x11-utils
    dpkg-dev desktop-file-utils appstream
    gnome-shell gnome-shell-extension-appindicator gjs libglib2.0-bin kwin-wayland trayer
)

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
