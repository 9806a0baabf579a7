#!/usr/bin/env bash
# What a clock left running costs the machine: CPU time and wakeups of `TKW`
# over 60 s on the Clock tab, minimized, and with the stopwatch running on
# its tab, and of GNOME Clocks in the same three states (its World page with
# one world clock, minimized, and its stopwatch running).
# Each of the six runs alone on its own Xvfb + openbox with its own D-Bus
# session, all six at once, measured after 20 s of settling. CPU time is the
# sum over the process's threads from /proc/PID/task/*/schedstat; wakeups are
# context switches (voluntary + involuntary) from /proc/PID/task/*/status,
# of all threads and of the main thread alone. The X server's CPU time is that
# of the case's own Xvfb, the drawing work the program caused there.
# Usage: idle-cost.sh [--quick]   (--quick: one 10 s window instead of three of 60 s)
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=3 secs=60
[ "${1:-}" = --quick ] && runs=1 secs=10
settle=20

peer=
peer_ensure && peer=1
e2e_init
trap 'bench_sweep; e2e_cleanup' EXIT

# The peer shows no clock on its first page until one is added: give it one,
# so that both show the time.
world=
if [ -n "$peer" ] && command -v gsettings >/dev/null; then
    new_session_bus
    DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS gsettings set org.gnome.clocks world-clocks \
        "[{'location': <(uint32 2, <('Berlin', 'EDDT', true, [(0.91746141594945008, 0.23241968454167572)], [(0.91658875132345297, 0.23387411976724018)])>)>}]" \
        && world=1
fi

cases=(tkw_clock tkw_min tkw_sw)
[ -n "$peer" ] && cases+=(peer_clock peer_min peer_sw)
declare -A pid xvfb win disp label
label=([tkw_clock]="Clock tab" [tkw_min]="minimized" [tkw_sw]="stopwatch running"
       [peer_clock]="World page${world:+ with one world clock}" [peer_min]="minimized" [peer_sw]="stopwatch running")

# Points inside the windows, from their top left corners.
TKW_STOPWATCH_TAB="162 13" TKW_GO="129 136"
PEER_WORLD="253 28" PEER_STOPWATCH="499 28" PEER_START="323 400"
click() { xdotool mousemove --window "$1" $2 click 1; sleep 0.3; }

start_case() { # case
    local c=$1
    # The harness reads the display number from this file as soon as it is
    # not empty: the previous desktop's number must not be there.
    rm -f "$E2E_TMP/display"
    e2e_start_desktop
    xvfb[$c]=${E2E_PIDS[-2]}
    disp[$c]=$DISPLAY
    new_session_bus
    case $c in
    tkw_*)
        e2e_program_folder "$E2E_TMP/$c"
        DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS "$E2E_TMP/$c/TKW" >>"$E2E_TMP/programs.log" 2>&1 &
        pid[$c]=$!
        win[$c]=$(window_of ${pid[$c]} Tickwell) || e2e_fail "no clock window for $c"
        ;;
    peer_*)
        DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS gnome-clocks >>"$E2E_TMP/programs.log" 2>&1 &
        pid[$c]=$!
        win[$c]=$(window_of ${pid[$c]} Clocks 30) || e2e_fail "no GNOME Clocks window for $c"
        ;;
    esac
    E2E_PIDS+=(${pid[$c]})
    sleep 1
    case $c in
    tkw_min | peer_min) xdotool windowminimize --sync "${win[$c]}" ;;
    tkw_sw) click "${win[$c]}" "$TKW_STOPWATCH_TAB" && click "${win[$c]}" "$TKW_GO" ;;
    peer_clock) click "${win[$c]}" "$PEER_WORLD" ;;
    peer_sw) click "${win[$c]}" "$PEER_STOPWATCH" && click "${win[$c]}" "$PEER_START" ;;
    esac
}

stop_case() {
    kill ${pid[$1]} ${xvfb[$1]} 2>/dev/null || true
}

declare -A result
stopwatch_runs=yes
for run in $(seq "$runs"); do
    for c in "${cases[@]}"; do start_case $c; done
    sleep $settle
    # The stopwatch shows tenths: a running one changes the picture.
    if DISPLAY=${disp[tkw_sw]} still_image "${win[tkw_sw]}"; then stopwatch_runs=; fi
    [ -n "$peer" ] && DISPLAY=${disp[peer_sw]} still_image "${win[peer_sw]}" && e2e_fail "GNOME Clocks's stopwatch did not start"
    for c in "${cases[@]}"; do
        [ "$(DISPLAY=${disp[$c]} xwininfo -id "${win[$c]}" | grep -c IsViewable)" = "$([[ $c == *_min ]] && echo 0 || echo 1)" ] \
            || e2e_fail "$c: the window is not in the state measured"
    done
    declare -A cpu0 sw0 main0 x0
    for c in "${cases[@]}"; do
        cpu0[$c]=$(cpu_ns ${pid[$c]}) sw0[$c]=$(switches ${pid[$c]}) main0[$c]=$(switches ${pid[$c]} main)
        x0[$c]=$(cpu_ns ${xvfb[$c]})
    done
    sleep $secs
    for c in "${cases[@]}"; do
        kill -0 ${pid[$c]} 2>/dev/null || e2e_fail "$c: the program ended during the measurement"
        result[$c]+="$(($(cpu_ns ${pid[$c]}) - cpu0[$c])) $(($(switches ${pid[$c]}) - sw0[$c])) $(($(switches ${pid[$c]} main) - main0[$c])) $(($(cpu_ns ${xvfb[$c]}) - x0[$c]))"$'\n'
    done
    for c in "${cases[@]}"; do stop_case $c; done
    sleep 1
done

# Medians of the runs, per column: CPU ns, switches, main-thread switches, X ns.
col() { printf '%s' "${result[$1]}" | awk -v f=$2 'NF { print $f }' | median; }
cpu_ms() { ms "$(col $1 1)"; }
share() { awk -v n="$(col $1 1)" -v s=$secs 'BEGIN { printf "%.3f %%", n / 1e7 / s }'; }
rate() { awk -v n="$(col $1 $2)" -v s=$secs 'BEGIN { printf "%.1f", n / s }'; }
row() { # case program goal
    echo "| ${label[$1]} | $2 | $(cpu_ms $1) ms | $(share $1) | $(rate $1 2) | $(rate $1 3) | $(ms "$(col $1 4)") ms | $3 |"
}
peer_name="GNOME Clocks $(dpkg-query -W -f '${Version}' gnome-clocks 2>/dev/null)"

echo "## Idle cost"
echo
echo "Medians of $runs run(s) of ${secs} s each; CPU time of the program's threads, wakeups as context switches per second."
echo
echo "| State | Program | CPU time | Share of one core | Wakeups/s, all threads | Main thread | X server's CPU | Goal |"
echo "|---|---|---|---|---|---|---|---|"
for state in clock min sw; do
    goal=
    [ $state != sw ] && goal="under 0.1 % of one core"
    if [ $state = sw ] && [ -z "$stopwatch_runs" ]; then
        echo "| ${label[tkw_sw]} | TKW | not measured yet: the stopwatch does not run in this build | | | | | |"
    else
        row tkw_$state TKW "$goal"
    fi
    [ -n "$peer" ] && row peer_$state "$peer_name" ""
done
# TKW's CPU time over the peer's, or a note where the peer's was nil.
vs() {
    local a b
    a=$(col tkw_$1 1) b=$(col peer_$1 1)
    if [ "$(ms "$b")" = 0.0 ]; then
        echo "no ratio (GNOME Clocks used under 0.1 ms)"
    else
        echo "**$(ratio "$a" "$b")**"
    fi
}
if [ -n "$peer" ]; then
    echo
    printf 'CPU time, TKW ÷ GNOME Clocks: Clock tab %s; minimized %s' "$(vs clock)" "$(vs min)"
    [ -n "$stopwatch_runs" ] && printf '; stopwatch running %s' "$(vs sw)"
    echo .
else
    echo
    echo "GNOME Clocks not measured: it could not be installed."
fi
