#!/usr/bin/env bash
# Installs the Debian 12 packages Tickwell needs to build, run and test,
# skipping those already present. Runs apt-get through sudo when not root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev libxcb1-dev
    # run: X11 platform plugin, sound back ends, fonts the windows are drawn in
    tzdata qt6-qpa-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good fonts-wine fonts-liberation
    # robustness checks: the sanitizer build and the fuzzers
    clang libclang-rt-14-dev
    # desktop tests: a real X server and window manager, input, screenshots, sound capture
    xvfb xauth openbox xdotool x11-utils x11-xserver-utils libxfixes-dev imagemagick pulseaudio pulseaudio-utils sox
    # package tests: build the .deb, read it, validate its desktop entry and AppStream metadata
    dpkg-dev file appstream desktop-file-utils
    # desktop tests: a notification area (an XEmbed tray) for the tray tests
    wmdocker libx11-dev
    # the same session services on every machine (Qt takes other paths when they are there),
    # and the accessibility bus the screen-reader test reads
    dbus dbus-x11 at-spi2-core python3-pyatspi
    # desktop tests: a real notification server for the popups' notifications
    dunst
    # sound files of every WAV encoding
    libsndfile1-dev
    # package test: the Debian policy checker
    lintian
)

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
