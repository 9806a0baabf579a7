#!/usr/bin/env bash
# Runs every benchmark against the built programs (build/bin, or $TKW_BIN_DIR)
# and writes RESULTS.md beside this script, with the machine and how busy it
# was around each benchmark. A benchmark that fails leaves a note in its
# place and the others still run. Whatever RESULTS.md holds from the line
# "<!-- kept by run-all.sh -->" on (studies written by hand) is carried over.
# Usage: run-all.sh [--quick]   (shorter runs, for trying the scripts out)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/RESULTS.md
quick=${1:-}
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
trap 'rm -f "$out.new" "$out.part" "$out.err"' EXIT

# bench TITLE SCRIPT: runs one benchmark and adds its section.
bench() {
    local title=$1 script=$here/$2 before status=0
    shift 2
    echo "running $(basename "$script")..." >&2
    before=$(loadavg)
    bash "$script" $quick "$@" >"$out.part" 2>"$out.err" || status=$?
    if [ $status -eq 0 ]; then
        cat "$out.part"
    else
        printf '## %s\n\nFailed (exit %s):\n\n```\n%s\n```\n' "$title" "$status" "$(tail -5 "$out.err")"
    fi
    echo
    echo "Load average before and after: $before; $(loadavg)."
    echo
}

{
    echo "# Benchmark results"
    echo
    echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)), $(free -g | awk '/Mem:/ { print $2 }') GiB, $(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), under Xvfb with openbox${quick:+, with $quick}."
    echo "Built from $(git -C "$here" log -1 --format='%h (%s)' 2>/dev/null || echo 'an unknown commit')."
    echo
    echo "Busiest processes over one second as the run began (the machine is shared with other builds):"
    echo
    echo '```'
    top -b -n 2 -d 1 -o %CPU -w 120 | awk '/^top -/ { n++ } n == 2' | sed -n '8,12p' | awk '{ print $9 "%", $12 }'
    echo '```'
    echo
    bench "Start-up" startup.sh
    bench "Memory" memory.sh
    bench "Idle cost" idle-cost.sh
    bench "Alarm popup" popup-latency.sh
    bench "Popup with its sound" popup-sound.sh
    bench "Ringing, fade-in and notifications" popup-ringing.sh
    bench "Second start" second-start.sh
    bench "Second start, first window covered" second-start-behind.sh
    bench "Help file reader" rtf-reader.sh
    bench "Scale: 100 alarms" scale.sh
    bench "Scale: 100 alarms, a third off" scale.sh --third-off
    bench "Snooze" snooze.sh
    if [ -f "$out" ]; then sed -n '/^<!-- kept by run-all.sh -->$/,$p' "$out"; fi
} >"$out.new"
mv "$out.new" "$out"
cat "$out"
