#!/usr/bin/env bash
# How fast a second start brings forward a running clock that is shown but
# covered by another window, under Xvfb with openbox and a D-Bus session:
# from starting the program a second time to the first copy's window being
# the active window and on top of the others, for `TKW` and for GNOME Clocks
# started the same way in the same run, in turns; and how long the second
# `TKW` ran. Without the hand-over in the build the second copy opens a
# window of its own, and the figure is reported as pending.
# Usage: second-start-behind.sh [--quick]   (--quick: 3 runs each instead of 10)
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=10
[ "${1:-}" = --quick ] && runs=3

peer=
peer_ensure && peer=1
bench_init
peer_session
cc -O2 -o "$E2E_TMP/topwatch" "$here/tools/topwatch.c" -lX11

prog=$E2E_TMP/prog
e2e_program_folder "$prog"
active() { xprop -root _NET_ACTIVE_WINDOW | grep -q "$(printf '0x%x' "$1")\$"; }

# A window over the whole screen that each run first brings to the front.
xmessage -geometry 1024x768+0+0 -title Cover "covering the clocks" 2>/dev/null &
E2E_PIDS+=($!)
cover=$(window_of $! Cover) || e2e_fail "no covering window"

"$prog/TKW" >>"$E2E_TMP/programs.log" 2>&1 &
E2E_PIDS+=($!)
tkw_win=$(window_of $! Tickwell) || e2e_fail "no clock window"
if [ -n "$peer" ]; then
    gnome-clocks >>"$E2E_TMP/programs.log" 2>&1 &
    E2E_PIDS+=($!)
    peer_win=$(window_of $! Clocks 30) || e2e_fail "no GNOME Clocks window"
fi
sleep 1

# One run: cover the window, start the command, print "to-front ran" in ms
# (ran: how long the second process took to end; empty if it had not ended
# after 5 s, and then it is stopped).
run() { # window command...
    local w=$1 t0 t1 tend pid
    shift
    xdotool windowactivate --sync "$cover"
    e2e_wait_for 5 active "$cover" || e2e_fail "the covering window did not come to the front"
    "$E2E_TMP/topwatch" "$w" 5 >"$E2E_TMP/top" &
    local wpid=$!
    e2e_wait_for 5 grep -q ready "$E2E_TMP/top"
    t0=$(date +%s%3N)
    "$@" >>"$E2E_TMP/programs.log" 2>&1 &
    pid=$!
    wait $wpid || true
    t1=$(sed -n 2p "$E2E_TMP/top")
    tend=
    if e2e_wait_for 5 sh -c "! kill -0 $pid 2>/dev/null || ps -o stat= -p $pid | grep -q Z"; then
        wait $pid 2>/dev/null || true
        tend=$(($(date +%s%3N) - t0))
    else
        kill $pid 2>/dev/null || true
        wait $pid 2>/dev/null || true
    fi
    echo "${t1:+$((t1 - t0))} ${tend:-}"
}

: >"$E2E_TMP/tkw"
: >"$E2E_TMP/peer"
for i in $(seq "$runs"); do
    run "$tkw_win" "$prog/TKW" >>"$E2E_TMP/tkw"
    [ -n "$peer" ] && run "$peer_win" gnome-clocks >>"$E2E_TMP/peer"
done

# A copy that did not end, or a window that never came forward, means no hand-over.
pending=
if [ "$(awk 'NF < 2' "$E2E_TMP/tkw" | wc -l)" -gt 0 ]; then
    pending=1
fi

column() { awk -v f=$2 'NF >= f { print $f }' "$1"; }
peer_row="| GNOME Clocks | not measured: it could not be installed | | | | |"
ratio_line=
if [ -n "$peer" ]; then
    peer_median=$(column "$E2E_TMP/peer" 1 | median)
    peer_row="| GNOME Clocks $(dpkg-query -W -f '${Version}' gnome-clocks 2>/dev/null) | $(column "$E2E_TMP/peer" 1 | wc -l) | ${peer_median} ms | $(column "$E2E_TMP/peer" 1 | worst) ms | $(column "$E2E_TMP/peer" 2 | median) ms | |"
fi
echo "## Second start, first window covered"
echo
echo "From starting the program a second time to the running copy's window being"
echo "active and on top of a window that covered it."
echo
if [ -n "$pending" ]; then
    echo "TKW: pending, this build has no second-start hand-over (the second copy did not end by itself)."
    echo
    echo "| Program | Runs | To the front, median | Worst | Second process ran, median | Goal |"
    echo "|---|---|---|---|---|---|"
    echo "| TKW | pending | | | | under 300 ms |"
    echo "$peer_row"
else
    tkw_median=$(column "$E2E_TMP/tkw" 1 | median)
    echo "| Program | Runs | To the front, median | Worst | Second process ran, median | Goal |"
    echo "|---|---|---|---|---|---|"
    echo "| TKW | $(column "$E2E_TMP/tkw" 1 | wc -l) | ${tkw_median} ms | $(column "$E2E_TMP/tkw" 1 | worst) ms | $(column "$E2E_TMP/tkw" 2 | median) ms | under 300 ms |"
    echo "$peer_row"
    [ -n "$peer" ] && { echo; echo "TKW ÷ GNOME Clocks, medians: **$(ratio "$tkw_median" "$peer_median")**."; }
fi
