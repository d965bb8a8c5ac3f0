#!/usr/bin/env bash
# Usage: scripts/install-check.sh [BUILD_DIR]  (default: build, already built)
# Installs the build into a temporary prefix and starts the installed programs there, validates
# the desktop entry and the AppStream metainfo, then builds the Debian package and the RPM and
# checks what is in them. Each failure says what failed; nothing outside the temporary folder is
# touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app_id=example.rx240.configurator

tmp=$(mktemp -d)
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "install check FAILED: $*" >&2
    exit 1
}

# Every file an installation must have, relative to the prefix.
expected=(
    bin/rx240 bin/rx240ctl
    share/rx240/config.bin share/rx240/str.ini
    share/rx240/Skins/Carbon/main.png share/rx240/Skins/Frost/main.png
    lib/udev/rules.d/70-rx240.rules
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    share/icons/hicolor/scalable/apps/rx240.svg
    share/man/man1/rx240.1 share/man/man1/rx240ctl.1
    share/doc/rx240/README.html
    share/dbus-1/interfaces/example.rx240.Configurator1.xml
    share/gnome-shell/extensions/rx240-focus@rx240.example/extension.js
    share/gnome-shell/extensions/rx240-focus@rx240.example/metadata.json
)
icon_sizes=(16 22 24 32 48 64 128 256)
for s in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/rx240.png"); done

# The width and height of a PNG, from its header.
png_size() {
    local w h
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$1")
    echo "${w}x${h}"
}

echo "-- cmake --install into a temporary prefix"
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || {
    cat "$tmp/install.log"
    fail "cmake --install $build"
}
grep -qF "udev does not read $prefix/lib/udev/rules.d" "$tmp/install.log" ||
    fail "the installation into a temporary prefix did not note that udev does not read its rule"
for f in "${expected[@]}"; do
    [ -s "$prefix/$f" ] || fail "the installation lacks $f"
done
others=$(find "$prefix/bin" -mindepth 1 -maxdepth 1 ! -name rx240 ! -name rx240ctl -printf "%f ")
[ -z "$others" ] ||
    fail "bin/ holds more than rx240 and rx240ctl: $others"
for s in "${icon_sizes[@]}"; do
    got=$(png_size "$prefix/share/icons/hicolor/${s}x${s}/apps/rx240.png")
    [ "$got" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $got pixels"
done
version=$("$prefix/bin/rx240ctl" --version | awk '{print $2}')
[ -n "$version" ] || fail "the installed rx240ctl --version printed no version"
for page in rx240.1 rx240ctl.1; do
    grep -q "\"rx240 $version\"" "$prefix/share/man/man1/$page" ||
        fail "the manual page $page does not name version $version in its .TH line"
done
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo has no <release> for version $version"

echo "-- the udev rule: before 73-seat-late, uaccess and the group fallback"
for rule in "$prefix"/lib/udev/rules.d/*.rules; do
    name=$(basename "$rule")
    number=${name%%-*}
    if ! [[ $number =~ ^[0-9]+$ ]] || ((10#$number >= 73)); then
        fail "the udev rule $name does not come before 73-seat-late.rules, which acts on uaccess"
    fi
done
rule=$prefix/lib/udev/rules.d/70-rx240.rules
for part in 'TAG+="uaccess"' 'MODE="0660"' 'GROUP="plugdev"' 'ATTRS{idVendor}=="04d9"' \
    'ATTRS{idProduct}=="a0fc"'; do
    grep -v '^#' "$rule" | grep -qF "$part" || fail "the udev rule lacks $part"
done

# With DESTDIR, the rule lands where udev reads it for the prefix, and nowhere else.
for case in /usr:usr/lib/udev/rules.d /usr/local:etc/udev/rules.d; do
    into=${case%%:*}
    want=${case#*:}/70-rx240.rules
    echo "-- DESTDIR=... cmake --install --prefix $into"
    stage=$tmp/destdir${into//\//-}
    DESTDIR=$stage cmake --install "$build" --prefix "$into" >"$tmp/destdir.log" 2>&1 || {
        cat "$tmp/destdir.log"
        fail "DESTDIR=$stage cmake --install $build --prefix $into"
    }
    found=$(cd "$stage" && find . -name 70-rx240.rules | sed 's|^\./||')
    [ "$found" = "$want" ] ||
        fail "with prefix $into the udev rule went to ${found:-nowhere}, not DESTDIR/$want"
    [ -s "$stage$into/bin/rx240ctl" ] || fail "with prefix $into rx240ctl is not in DESTDIR$into/bin"
    if grep -q "udev does not read" "$tmp/destdir.log"; then
        fail "with prefix $into the installation says udev does not read the rule"
    fi
done

# The installed programs run with fresh user folders, so that they find their files through
# the prefix alone; the runtime folder is fresh too, so a configurator already running on this
# machine is not taken for this one.
home=$tmp/home
mkdir -p "$home" "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
run_env=(env HOME="$home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$home/.local/share"
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen)

echo "-- installed rx240ctl --virtual-mouse status"
status=0
"${run_env[@]}" "$prefix/bin/rx240ctl" --virtual-mouse status >"$tmp/ctl.out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$tmp/ctl.out"
    fail "the installed rx240ctl --virtual-mouse status ended with exit status $status"
fi

echo "-- installed rx240 --virtual-mouse, offscreen, first start"
: >"$tmp/app.out"
"${run_env[@]}" RX240_REPORT_READY=1 "$prefix/bin/rx240" --virtual-mouse \
    >"$tmp/app.out" 2>"$tmp/app.err" &
app_pid=$!
limit=${RX_INSTALL_START_SECONDS:-30}
ready=no
for ((i = 0; i < limit * 10; i++)); do
    if grep -qx ready "$tmp/app.out"; then
        ready=yes
        break
    fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$ready" = yes ]; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
elif kill -0 "$app_pid" 2>/dev/null; then
    cat "$tmp/app.err" >&2
    fail "the installed rx240 did not reach its event loop within ${limit}s (a message box, e.g. about missing skins or files, waits for an answer)"
else
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    cat "$tmp/app.err" >&2
    fail "the installed rx240 ended before it was ready, exit status $status"
fi
if grep -i skin "$tmp/app.err" >&2; then
    fail "the installed rx240 warned about its skins (above): it did not find $prefix/share/rx240/Skins"
fi
for f in config.bin str.ini; do
    [ -s "$tmp/config/rx240/$f" ] ||
        fail "the installed rx240 did not create the user's \$XDG_CONFIG_HOME/rx240/$f at its first start"
done

echo "-- desktop-file-validate, appstreamcli validate"
desktop-file-validate "$prefix/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate found errors in $app_id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate found errors in $app_id.metainfo.xml"

# A CPack generator's package, in a folder of its own; prints the package's path.
package() {
    local generator=$1 pattern=$2 made
    cpack -G "$generator" --config "$build/CPackConfig.cmake" -B "$tmp/$generator" \
        >"$tmp/cpack-$generator.log" 2>&1 || {
        cat "$tmp/cpack-$generator.log" >&2
        fail "cpack -G $generator"
    }
    made=$(find "$tmp/$generator" -maxdepth 1 -name "$pattern" | head -n 1)
    [ -n "$made" ] || fail "cpack made no $pattern"
    echo "$made"
}

echo "-- cpack -G DEB"
deb=$(package DEB "rx240_*.deb")
# Its entries, "mode owner size date time path": the paths, and the paths of its files.
dpkg-deb --contents "$deb" >"$tmp/deb-list"
awk '{print $NF}' "$tmp/deb-list" | sed 's|^\./||' >"$tmp/contents"
awk '$1 !~ /^d/ {print $NF}' "$tmp/deb-list" | sed 's|^\./||' | sort >"$tmp/deb-files"
for f in "${expected[@]}"; do
    grep -qx "usr/$f" "$tmp/contents" || fail "the package $(basename "$deb") lacks /usr/$f"
done
if grep -q '^etc/udev' "$tmp/contents"; then fail "the package puts the udev rule in /etc"; fi
others=$(grep '^usr/bin/.' "$tmp/contents" | grep -vx -e usr/bin/rx240 -e usr/bin/rx240ctl || true)
[ -z "$others" ] || fail "the package's usr/bin holds more than rx240 and rx240ctl: $others"
dpkg-deb --field "$deb" Package Version Section Depends >"$tmp/control"
grep -qx "Package: rx240" "$tmp/control" || fail "the package is not named rx240"
grep -qx "Version: $version" "$tmp/control" || fail "the package's version is not $version"
grep -qx "Section: utils" "$tmp/control" || fail "the package's section is not utils"
for lib in libqt6widgets6 libqt6dbus6 libudev1 libglib2.0-0; do
    grep -q "^Depends:.*\b$lib\b" "$tmp/control" ||
        fail "the package does not depend on $lib (dpkg-shlibdeps): $(grep ^Depends: "$tmp/control")"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
for p in qt6-translations-l10n fonts-noto-cjk; do
    grep -q "\b$p\b" <<<"$recommends" || fail "the package does not recommend $p: $recommends"
done
dpkg-deb --info "$deb" postinst | grep -q "udevadm control --reload-rules" ||
    fail "the package's postinst does not reload the udev rules"

echo "-- cpack -G RPM"
rpm=$(package RPM "rx240-*.rpm")
# The same files as the .deb, no more and no fewer.
rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpm" >"$tmp/rpm-list" ||
    fail "rpm -qp cannot read $(basename "$rpm")"
awk '$1 !~ /^d/ {print $2}' "$tmp/rpm-list" | sed 's|^/||' | sort >"$tmp/rpm-files"
diff -u "$tmp/deb-files" "$tmp/rpm-files" >"$tmp/files.diff" || {
    cat "$tmp/files.diff"
    fail "the RPM's files differ from the .deb's (- only in the .deb, + only in the RPM)"
}
# It owns its own folders only: the system's (udev's rules, the icon theme, the shells'
# completions...) belong to the system's packages.
claimed=$(awk '$1 ~ /^d/ {print $2}' "$tmp/rpm-list" |
    grep -v -e '^/usr/share/rx240\(/\|$\)' -e '^/usr/share/doc/rx240$' \
        -e '^/usr/share/gnome-shell/extensions/rx240-focus@rx240.example$' || true)
[ -z "$claimed" ] || fail "the RPM claims folders of the system: $(echo $claimed)"
grep -q ' /usr/lib/udev/rules.d/70-rx240.rules$' "$tmp/rpm-list" ||
    fail "the RPM does not put the udev rule in /usr/lib/udev/rules.d"
rpm -qp --qf '%{NAME} %{VERSION}\n' "$rpm" | grep -qx "rx240 $version" ||
    fail "the RPM is not rx240 $version: $(rpm -qp --qf '%{NAME} %{VERSION}' "$rpm")"
requires=$(rpm -qp --requires "$rpm")
for p in qt6-qtbase qt6-qtbase-gui glib2 systemd-libs libX11 libXi libxcb hicolor-icon-theme; do
    grep -q "^$p\b" <<<"$requires" || fail "the RPM does not require $p: $(echo $requires)"
done
if grep -q -e '^libqt6' -e '^libudev1' -e '^libglib2' <<<"$requires"; then
    fail "the RPM requires packages by their Debian names: $(echo $requires)"
fi
# Each scriptlet's lines, from its heading to the next.
scriptlet() { rpm -qp --scripts "$rpm" | awk -v want="$1" '/^[a-z]+ scriptlet/ {on = ($1 == want)} on'; }
scriptlet postinstall | grep -v '^ *#' | grep -q "udevadm control --reload-rules" ||
    fail "the RPM's post-install script does not reload the udev rules"
scriptlet postuninstall | grep -v '^ *#' | grep -q "udevadm control --reload-rules" ||
    fail "the RPM's post-uninstall script does not make udev forget the rule"
rpm -qp --qf '%{PREFIXES}' "$rpm" | grep -q . && [ "$(rpm -qp --qf '%{PREFIXES}' "$rpm")" != "(none)" ] &&
    fail "the RPM is relocatable: its udev rule would land where udev does not read it"
recommends=$(rpm -qp --recommends "$rpm")
for p in qt6-qttranslations google-noto-sans-cjk-fonts; do
    grep -qx "$p" <<<"$recommends" || fail "the RPM does not recommend $p: $(echo $recommends)"
done
echo "-- install check passed: $(basename "$deb"), $(basename "$rpm")"
