#!/usr/bin/env bash
# Builds the Debian package from a release build in build-package/ (or
# $TKW_PACKAGE_BUILD_DIR) and prints the path of the .deb. Extra arguments go
# to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TKW_PACKAGE_BUILD_DIR:-build-package}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
rm -f "$build_dir"/tickwell_*.deb
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir" >/dev/null
ls -1 "$(cd "$build_dir" && pwd)"/tickwell_*.deb
