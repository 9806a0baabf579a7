#!/usr/bin/env bash
# Runs every benchmark against the built programs (build/bin, or $TKW_BIN_DIR)
# and writes RESULTS.md beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/RESULTS.md
{
    echo "# Benchmark results"
    echo
    echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)), $(free -g | awk '/Mem:/ { print $2 }') GiB, $(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), under Xvfb with openbox."
    echo
    bash "$here/popup-latency.sh"
    echo
    bash "$here/rtf-reader.sh"
    bash "$here/second-start.sh"
} >"$out.new"
mv "$out.new" "$out"
cat "$out"
