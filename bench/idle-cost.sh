#!/usr/bin/env bash
# What a clock left running costs the machine: CPU time and wake-ups of `TKW`
# on the Clock tab, on the Alarms tab, minimized, in the tray (wmdocker),
# with the stopwatch running and with the egg timer counting down, and of
# the floor for a clock that shows seconds on X, `xclock -digital -update 1`,
# in the same run.
# Each case runs alone on its own Xvfb + openbox with its own D-Bus session,
# all at once, measured after settling. CPU time is the sum over the
# process's threads from /proc/PID/task/*/schedstat, plus that of the case's
# own Xvfb (the drawing the program caused there); wake-ups are context
# switches (voluntary + involuntary) from /proc/PID/task/*/status, of all
# threads and of each thread by its name. After the measured runs, one more
# window per case counts the X requests the program sends and the events it
# receives, through xtrace.
# Usage: idle-cost.sh [--quick] [--peer] [--against DIR]
#   --quick: one 10 s window instead of two of 40 s
#   --peer:  GNOME Clocks too, on its World page, minimized and with its
#            stopwatch running (installed if missing)
#   --against DIR: the TKW in another build's bin folder too, in the same
#            six states, each row beside this build's
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=2 secs=40 settle=8 xsecs=20 with_peer= against=
while [ $# -gt 0 ]; do
    case $1 in
    --quick) runs=1 secs=10 xsecs=10 ;;
    --peer) with_peer=1 ;;
    --against) against=$(cd "$2" && pwd) && shift ;;
    esac
    shift
done

floor_ensure
command -v xtrace >/dev/null || apt_install xtrace || true
command -v strace >/dev/null || apt_install strace || true
command -v wmdocker >/dev/null || apt_install wmdocker || true
peer=
[ -n "$with_peer" ] && peer_ensure && peer=1
e2e_init
trap 'bench_sweep; e2e_cleanup' EXIT
cc -O2 -o "$E2E_TMP/netclose" "$here/../tests/e2e/tools/netclose.c" -lX11

# The peer shows no clock on its first page until one is added: give it one,
# so that both show the time.
world=
if [ -n "$peer" ] && command -v gsettings >/dev/null; then
    new_session_bus
    DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS gsettings set org.gnome.clocks world-clocks \
        "[{'location': <(uint32 2, <('Berlin', 'EDDT', true, [(0.91746141594945008, 0.23241968454167572)], [(0.91658875132345297, 0.23387411976724018)])>)>}]" \
        && world=1
fi

states=(tkw_clock tkw_alarms tkw_min tkw_tray tkw_sw tkw_egg)
cases=(xclock)
# The other build's cases are the same states with "@b" added.
for c in "${states[@]}"; do cases+=($c ${against:+$c@b}); done
[ -n "$peer" ] && cases+=(peer_clock peer_min peer_sw)
declare -A pid xvfb win disp label
label=([xclock]="xclock" [tkw_clock]="Clock tab" [tkw_alarms]="Alarms tab" [tkw_min]="minimized"
       [tkw_tray]="in the tray" [tkw_sw]="stopwatch running" [tkw_egg]="egg timer counting down"
       [peer_clock]="World page${world:+ with one world clock}" [peer_min]="minimized" [peer_sw]="stopwatch running")

# Points inside the windows, from their top left corners.
TKW_ALARMS_TAB="98 13" TKW_STOPWATCH_TAB="162 13" TKW_EGG_TAB="226 13" TKW_GO="129 136"
TKW_HOURS="75 73" TKW_START_ET="130 137"
PEER_WORLD="253 28" PEER_STOPWATCH="499 28" PEER_START="323 400"
click() { xdotool mousemove --window "$1" $2 click 1; sleep 0.3; }

# start_case CASE [xtrace-output]: on its own desktop; with a file, the
# program talks to the X server through xtrace, which writes its traffic there.
start_case() {
    local c=$1 trace=${2:-} via=() s=${1%@b}
    # The harness reads the display number from this file as soon as it is
    # not empty: the previous desktop's number must not be there.
    rm -f "$E2E_TMP/display"
    e2e_start_desktop
    xvfb[$c]=${E2E_PIDS[-2]}
    disp[$c]=$DISPLAY
    new_session_bus
    # xtrace loses its way in XInput 2 events, which an idle program does
    # not need, and cannot pass shared-memory images on: Qt is told to use
    # the core input events and to send its pictures in the requests.
    if [ -n "$trace" ]; then
        local fake=$((${DISPLAY#:} + 500))
        while [ -e /tmp/.X11-unix/X$fake ] || [ -e /tmp/.X$fake-lock ]; do fake=$((fake + 1)); done
        via=(env QT_XCB_NO_XI2=1 QT_XCB_NO_MITSHM=1 xtrace -n -d "$DISPLAY" -D ":$fake" -o "$trace" --)
    fi
    case $s in
    xclock)
        "${via[@]}" xclock -digital -update 1 >>"$E2E_TMP/programs.log" 2>&1 &
        ;;
    tkw_*)
        TKW_BIN_DIR=${against:-$TKW_BIN_DIR}
        [ $s = $c ] && TKW_BIN_DIR=$bin
        e2e_program_folder "$E2E_TMP/$c"
        TKW_BIN_DIR=$bin
        mkdir -p "$E2E_TMP/$c/config"
        [ $s = tkw_tray ] && printf '[Options]\nCloseToTray=True\n' >"$E2E_TMP/$c/config/TKW.ini"
        if [ $s = tkw_tray ]; then
            wmdocker >/dev/null 2>&1 &
            E2E_PIDS+=($!)
            e2e_wait_for 10 sh -c 'xwininfo -root -tree | grep -q "\"Docker\""' || e2e_fail "no tray for $c"
        fi
        DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS XDG_CONFIG_HOME=$E2E_TMP/$c/config \
            "${via[@]}" "$E2E_TMP/$c/TKW" >>"$E2E_TMP/programs.log" 2>&1 &
        ;;
    peer_*)
        DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS gnome-clocks >>"$E2E_TMP/programs.log" 2>&1 &
        ;;
    esac
    local started=$!
    E2E_PIDS+=($started)
    # Through xtrace the program is xtrace's child.
    if [ -n "$trace" ]; then
        e2e_wait_for 10 pgrep -P $started >/dev/null || e2e_fail "$c did not start under xtrace"
        pid[$c]=$(pgrep -P $started | head -1)
    else
        pid[$c]=$started
    fi
    case $s in
    xclock) win[$c]=$(window_of ${pid[$c]} xclock) || e2e_fail "no xclock window" ;;
    tkw_*) win[$c]=$(window_of ${pid[$c]} Tickwell) || e2e_fail "no clock window for $c" ;;
    peer_*) win[$c]=$(window_of ${pid[$c]} Clocks 30) || e2e_fail "no GNOME Clocks window for $c" ;;
    esac
    sleep 1
    case $s in
    tkw_alarms) click "${win[$c]}" "$TKW_ALARMS_TAB" ;;
    tkw_min | peer_min) xdotool windowminimize --sync "${win[$c]}" ;;
    tkw_tray) "$E2E_TMP/netclose" "${win[$c]}" ;;
    tkw_sw) click "${win[$c]}" "$TKW_STOPWATCH_TAB" && click "${win[$c]}" "$TKW_GO" ;;
    # One hour on the clock, well past the measurement.
    tkw_egg) click "${win[$c]}" "$TKW_EGG_TAB" && click "${win[$c]}" "$TKW_HOURS" && xdotool key Down Return \
        && sleep 0.3 && click "${win[$c]}" "$TKW_START_ET" ;;
    peer_clock) click "${win[$c]}" "$PEER_WORLD" ;;
    peer_sw) click "${win[$c]}" "$PEER_STOPWATCH" && click "${win[$c]}" "$PEER_START" ;;
    esac
}

stop_case() {
    kill ${pid[$1]} 2>/dev/null || true
    sleep 0.2
    kill ${xvfb[$1]} 2>/dev/null || true
}

# The state asked for, checked before each measurement.
check_case() {
    local c=$1 viewable s=${1%@b}
    export DISPLAY=${disp[$c]}
    viewable=$(xwininfo -id "${win[$c]}" | grep -c IsViewable || true)
    case $s in
    *_min | tkw_tray) [ "$viewable" = 0 ] || e2e_fail "$c: the window is viewable" ;;
    *) [ "$viewable" = 1 ] || e2e_fail "$c: the window is not viewable" ;;
    esac
    case $s in
    # Only a tray icon is left on screen.
    tkw_tray) xwininfo -root -tree | grep -A2 '"Docker"' | grep -q '"Tickwell"' || e2e_fail "$c: the window is not in the tray" ;;
    # The stopwatch shows tenths: a running one changes the picture.
    tkw_sw | peer_sw) still_image "${win[$c]}" && e2e_fail "$c: the stopwatch does not run" ;;
    # The countdown changes once a second.
    tkw_egg) [ "$(import -window "${win[$c]}" rgb:- | md5sum)" != "$(sleep 1.1; import -window "${win[$c]}" rgb:- | md5sum)" ] \
        || e2e_fail "$c: the egg timer does not count down" ;;
    esac
    return 0
}

# Context switches of each thread of a process, by thread name: "name count".
thread_switches() {
    local t
    for t in /proc/"$1"/task/*; do
        printf '%s %s\n' "$(tr ' ' _ <"$t/comm")" "$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status")"
    done 2>/dev/null | awk '{ n[$1] += $2 } END { for (k in n) print k, n[k] }'
}

declare -A result threads
for run in $(seq "$runs"); do
    for c in "${cases[@]}"; do start_case $c; done
    sleep $settle
    for c in "${cases[@]}"; do check_case $c; done
    declare -A cpu0 sw0 x0 th0
    for c in "${cases[@]}"; do
        cpu0[$c]=$(cpu_ns ${pid[$c]}) sw0[$c]=$(switches ${pid[$c]}) x0[$c]=$(cpu_ns ${xvfb[$c]})
        th0[$c]=$(thread_switches ${pid[$c]})
    done
    sleep $secs
    for c in "${cases[@]}"; do
        kill -0 ${pid[$c]} 2>/dev/null || e2e_fail "$c: the program ended during the measurement"
        result[$c]+="$(($(cpu_ns ${pid[$c]}) - cpu0[$c])) $(($(switches ${pid[$c]}) - sw0[$c])) $(($(cpu_ns ${xvfb[$c]}) - x0[$c]))"$'\n'
        # Per thread: the later count less the earlier one, summed over the runs.
        threads[$c]+=$(join -a1 -e0 -o '0,1.2,2.2' <(thread_switches ${pid[$c]} | sort) <(printf '%s\n' "${th0[$c]}" | sort) \
            | awk '{ print $1, $2 - $3 }')$'\n'
    done
    for c in "${cases[@]}"; do check_case $c; done
    for c in "${cases[@]}"; do stop_case $c; done
    sleep 1
done

# X traffic: requests sent and events received in one window of xsecs, as
# xtrace reports them ("Request(" and "Event" lines). A dead xtrace leaves
# the counts empty rather than failing the run.
declare -A xreq xev xtop xsys
if command -v xtrace >/dev/null; then
    for c in "${cases[@]}"; do
        [[ $c == peer_* ]] && continue
        start_case $c "$E2E_TMP/$c.xtrace"
    done
    sleep $settle
    declare -A l0 spid
    for c in "${cases[@]}"; do
        [[ $c == peer_* ]] && continue
        l0[$c]=$(wc -l <"$E2E_TMP/$c.xtrace")
        # The system calls of all its threads over the same window.
        if command -v strace >/dev/null; then
            timeout -s INT $xsecs strace -f -c -o "$E2E_TMP/$c.strace" -p ${pid[$c]} 2>/dev/null &
            spid[$c]=$!
        fi
    done
    sleep $xsecs
    for c in "${!spid[@]}"; do wait ${spid[$c]} 2>/dev/null || true; done
    for c in "${cases[@]}"; do
        [[ $c == peer_* ]] && continue
        tail -n +$((l0[$c] + 1)) "$E2E_TMP/$c.xtrace" | head -n -1 >"$E2E_TMP/$c.window"
        xreq[$c]=$(grep -c 'Request(' "$E2E_TMP/$c.window" || true)
        xev[$c]=$(grep -c ':>:.*Event ' "$E2E_TMP/$c.window" || true)
        # The most frequent kinds, "name count" comma separated.
        xtop[$c]=$(grep -o 'Request([0-9]*): [A-Za-z_]*\|Event [A-Za-z_]*' "$E2E_TMP/$c.window" \
            | sed 's/Request([0-9]*): //; s/Event /event:/' | sort | uniq -c | sort -rn | head -4 \
            | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }' || true)
        # The busiest system calls, "name calls" comma separated.
        [ -s "$E2E_TMP/$c.strace" ] && xsys[$c]=$(awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { print $4, $NF }' "$E2E_TMP/$c.strace" \
            | sort -rn | head -5 | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }' || true)
    done
    for c in "${cases[@]}"; do [[ $c == peer_* ]] || stop_case $c; done
fi

# Medians of the runs, per column: CPU ns, switches, X server ns.
col() { printf '%s' "${result[$1]}" | awk -v f=$2 'NF { print $f }' | median; }
both() { printf '%s' "${result[$1]}" | awk 'NF { print $1 + $3 }' | median; }
rate() { awk -v n="$(col $1 $2)" -v s=$secs 'BEGIN { printf "%.1f", n / s }'; }
# Per-thread wake-ups a second, averaged over the runs, busiest first.
per_thread() {
    printf '%s' "${threads[$1]}" | awk -v s=$secs -v r=$runs 'NF { n[$1] += $2 } END { for (k in n) if (n[k]) printf "%.1f %s\n", n[k] / s / r, k }' \
        | sort -rn | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }'
}
xrate() { [ -n "${xreq[$1]:-}" ] && awk -v a="${xreq[$1]}" -v b="${xev[$1]}" -v s=$xsecs 'BEGIN { printf "%.1f / %.1f", a / s, b / s }' || echo "-"; }
prog_of() {
    if [[ $1 == *@b ]]; then
        local name
        name=$(git -C "$against" log -1 --format=%h 2>/dev/null) || name=$(basename "$(dirname "$against")")
        echo "TKW of $name"
        return
    fi
    case $1 in
    xclock) echo "xclock $(floor_version)" ;;
    tkw_*) echo TKW ;;
    peer_*) echo "GNOME Clocks $(dpkg-query -W -f '${Version}' gnome-clocks 2>/dev/null)" ;;
    esac
}
goal() {
    case $1 in
    *@b) ;;
    tkw_clock) echo "own + X at most 1.5 × xclock's; at most 2 wake-ups/s" ;;
    tkw_min) echo "no more than on the Clock tab" ;;
    tkw_tray) echo "own + X at most 0.5 × xclock's; at most 1 wake-up/s; no X traffic" ;;
    tkw_sw) echo "no more than before" ;;
    esac
}
row() {
    echo "| ${label[${1%@b}]} | $(prog_of $1) | $(ms "$(col $1 1)") ms | $(ms "$(col $1 3)") ms | **$(ms "$(both $1)") ms** | $(ratio "$(both $1)" "$(both xclock)") | **$(rate $1 2)** | $(per_thread $1) | $(xrate $1) | $(goal $1) |"
}

echo "## Idle cost"
echo
echo "Medians of $runs run(s) of ${secs} s each, after ${settle} s of settling, all cases at once, each on its own X server."
echo "CPU time of the program's threads and of its X server; wake-ups are context switches of all its threads, per second."
echo "X traffic: requests sent / events received per second, over one further ${xsecs} s window through xtrace (which cannot carry shared-memory images: Qt sends them as PutImage there)."
echo
echo "| State | Program | Own CPU | X server's CPU | Own + X | ÷ xclock's | Wake-ups/s | By thread, per second | X requests / events per second | Goal |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for c in "${cases[@]}"; do row $c; done
echo
echo "Most frequent X requests and events in the traced window:"
echo
for c in "${cases[@]}"; do
    [ -n "${xtop[$c]:-}" ] && echo "- $(prog_of $c), ${label[${c%@b}]}: ${xtop[$c]}"
done
[ -n "${xtop[xclock]:-}" ] || echo "- not counted: xtrace could not be installed"
echo
echo "System calls of all threads over the same window (strace -f -c), the most frequent, with their counts:"
echo
for c in "${cases[@]}"; do
    [ -n "${xsys[$c]:-}" ] && echo "- $(prog_of $c), ${label[${c%@b}]}: ${xsys[$c]}"
done
true
