#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into a throwaway
# root without installing it, and checks what a Debian 12 desktop needs of it:
# the control fields, the program folder, the launcher, the desktop entry, the
# AppStream metadata, the manual page, the licence and the icons; and that
# lintian, Debian's policy checker, finds nothing to report.
#
#   tst_package.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build_dir=$(cd "$1" && pwd)
version=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/tkw-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tickwell_*.deb)
echo "package: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
has_dependency() { field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
check "package name" test "$(field Package)" = tickwell
check "version $version" test "$(field Version)" = "$version"
check "architecture of this machine" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "maintainer" test -n "$(field Maintainer)"
# The popup plays its sound through Qt Multimedia (straight to PulseAudio or
# PipeWire; no GStreamer or FFmpeg plugin is loaded for a WAV file), reading
# the file with libsndfile.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libsndfile1 libc6 libstdc++6; do
    check "depends on $lib" has_dependency "$lib"
done
check "recommends fonts-wine and fonts-liberation" \
    test "$(field Recommends)" = "fonts-wine, fonts-liberation"
# Unpacking checks the archive as dpkg reads it; installing is not needed.
root="$work/root"
dpkg-deb -x "$deb" "$root"

program="$root/usr/lib/tickwell"
for f in TKW klaxor; do
    check "usr/lib/tickwell/$f is an executable" test -x "$program/$f" -a -f "$program/$f"
done
for f in SPKGLISS.WAV hand.ico TKW.ico modules/libtickwell-sound.so modules/libtickwell-mailbox.so; do
    check "usr/lib/tickwell/$f" test -s "$program/$f"
done
check "nothing else in the program folder is executable" \
    test "$(find "$program" -type f -perm -u+x -printf '%f\n' | sort | tr '\n' ' ')" = "TKW klaxor "
check "no test or build tool installed" \
    test -z "$(find "$root" -name 'tst_*' -o -name 'tkw_make_*' -o -name '*.a')"
check "launcher usr/bin/tickwell" test -x "$root/usr/bin/tickwell"
check "no program or module searches the working folder for libraries" \
    bash "$(dirname "$0")/../search_paths.sh" "$program"
check "executables are stripped" \
    sh -c "! file -L '$program/TKW' '$program/klaxor' | grep -q 'not stripped'"

# The launcher must start the program from the program folder, also when it is
# reached through a link from somewhere else, so the program finds its files.
stub="$work/stub"
mkdir -p "$stub/bin" "$stub/lib/tickwell" "$work/elsewhere"
cp "$root/usr/bin/tickwell" "$stub/bin/tickwell"
printf '#!/bin/sh\nprintf "%%s|" "$0" "$@"\n' >"$stub/lib/tickwell/TKW"
chmod +x "$stub/lib/tickwell/TKW"
ln -s "$stub/bin/tickwell" "$work/elsewhere/tickwell"
check "launcher runs the program in the program folder" \
    test "$("$stub/bin/tickwell")" = "$stub/bin/../lib/tickwell/TKW|"
check "launcher through a link" \
    test "$("$work/elsewhere/tickwell" "a b")" = "$stub/bin/../lib/tickwell/TKW|a b|"

desktop="$root/usr/share/applications/org.tickwell.Tickwell.desktop"
metainfo="$root/usr/share/metainfo/org.tickwell.Tickwell.metainfo.xml"
check "desktop entry is valid" desktop-file-validate "$desktop"
check "desktop entry starts the launcher" grep -qx 'Exec=tickwell' "$desktop"
check "desktop entry names the theme icon" grep -qx 'Icon=org.tickwell.Tickwell' "$desktop"
check "AppStream metadata is valid" appstreamcli validate --no-net "$metainfo"
check "AppStream metadata launches the desktop entry" \
    grep -q '<launchable type="desktop-id">org.tickwell.Tickwell.desktop</launchable>' "$metainfo"
check "newest AppStream release is version $version" \
    test "$(grep -o '<release version="[^"]*"' "$metainfo" | head -1)" = "<release version=\"$version\""
for size in 16 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/org.tickwell.Tickwell.png"
    check "hicolor ${size}x${size} icon" sh -c "file '$png' | grep -q 'PNG image data, $size x $size'"
done

doc="$root/usr/share/doc/tickwell"
check "machine-readable copyright, MIT (Expat)" \
    sh -c "head -1 '$doc/copyright' | grep -q copyright-format/1.0 && grep -qx 'License: Expat' '$doc/copyright'"
check "changelog of version $version" sh -c "zcat '$doc/changelog.gz' | head -1 | grep -q '^tickwell ($version)'"
check "manual page of version $version" \
    sh -c "zcat '$root/usr/share/man/man1/tickwell.1.gz' | grep -q '^\.TH TICKWELL 1 .*\"Tickwell $version\"'"
check "AppStream licences" grep -q '<project_license>MIT</project_license>' "$metainfo"
check "homepage" test "$(field Homepage)" = "https://tickwell.example/"
check "installed marker in the program folder" test -f "$program/tickwell-installed"
# Overrides, if ever needed, go in packaging/ with a one-line reason each.
lintian_clean() {
    local report
    report=$(lintian --fail-on error,warning --display-level '>=warning' "$deb" 2>&1) || { echo "$report"; return 1; }
    [ -z "$(grep -E '^[EW]: ' <<<"$report")" ] || { echo "$report"; return 1; }
}
check "lintian reports no error or warning" lintian_clean

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
