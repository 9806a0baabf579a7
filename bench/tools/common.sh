# Shared by the benchmark scripts. Source it after setting `here` to the
# bench folder; it sources the desktop-test harness, which the scripts use
# for their private X server, folders and clean-up.
#
#   bench_init                 temporary folders, Xvfb + openbox, mapwatch built
#   median / worst             of the numbers on standard input, one a line
#   peer_ensure                installs GNOME Clocks and the D-Bus daemon if missing
#   floor_ensure / floor_version  installs xclock (x11-apps) if missing; its version
#   peer_session               a private D-Bus session bus, which the peer
#                              needs; both clocks are started under it
#   new_session_bus            another one; its address in BUS_ADDRESS
#   cpu_ns PID                 CPU time of all the process's threads, in ns
#   switches PID [main]        context switches (voluntary + involuntary) of all
#                              its threads, or of its main thread only
#   rss_kib PID / pss_kib PID  resident and proportional set, in KiB
#   window_of PID TITLE [SECS] id of the process's visible window of that title
#   time_to_window TITLE CMD...  ms from starting CMD to a viewable window TITLE
#   still_image WINDOW         whether the window's picture is the same twice,
#                              half a second apart

bin=${TKW_BIN_DIR:-$here/../build/bin}
export TKW_BIN_DIR=$bin
source "$here/../tests/e2e/lib.sh"

bench_init() {
    e2e_init
    trap 'bench_sweep; e2e_cleanup' EXIT
    e2e_start_desktop
    cc -O2 -o "$E2E_TMP/mapwatch" "$here/tools/mapwatch.c" -lX11
}

# Starts the command and prints the milliseconds until a window with the
# title is viewable; the program is stopped again.
time_to_window() { # title command...
    local title=$1 t0 t1 wpid pid
    shift
    "$E2E_TMP/mapwatch" "$title" 1 20 >"$E2E_TMP/seen" &
    wpid=$!
    e2e_wait_for 5 grep -q ready "$E2E_TMP/seen"
    t0=$(date +%s%3N)
    "$@" >>"$E2E_TMP/programs.log" 2>&1 &
    pid=$!
    wait $wpid || true
    t1=$(sed -n 2p "$E2E_TMP/seen")
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    [ -n "$t1" ] || { echo "$(basename "$0"): no window \"$title\" from $*" >&2; return 1; }
    echo $((t1 - t0))
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.15g\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
worst() { sort -n | tail -1; }

# The peer is only ever needed here, never by the tests.
# Installs the packages, updating the package lists only when that fails.
apt_install() {
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    local install=($sudo apt-get install -y --no-install-recommends "$@")
    { "${install[@]}" || { $sudo apt-get update && "${install[@]}"; }; } >&2
}
peer_ensure() {
    peer_present && return 0
    apt_install gnome-clocks dbus libglib2.0-bin || true
    peer_present
}
# xclock is the floor for a clock window on X; also only ever needed here.
floor_ensure() {
    command -v xclock >/dev/null || apt_install x11-apps
}
floor_version() { dpkg-query -W -f '${Version}' x11-apps 2>/dev/null; }

peer_present() { command -v gnome-clocks >/dev/null && command -v dbus-daemon >/dev/null; }

# A session bus of our own: its daemon is stopped with the rest, and what it
# starts on demand (the accessibility bus) is found by the sweep below.
new_session_bus() {
    local file=$E2E_TMP/bus.$RANDOM
    dbus-daemon --session --nofork --print-address=3 3>"$file" >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 10 test -s "$file" || e2e_fail "dbus-daemon did not start"
    BUS_ADDRESS=$(head -1 "$file")
}

peer_session() {
    new_session_bus
    export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
}

# Helpers started on demand by a bus, and anything else left over, are not
# children of ours; they all carry our private runtime folder, though.
bench_sweep() {
    local marker="XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" p pid killed=() i alive
    [ -n "${E2E_TMP:-}" ] || return 0
    for p in /proc/[0-9]*; do
        pid=${p#/proc/}
        [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] && continue
        if grep -qzxF "$marker" "$p/environ" 2>/dev/null; then
            kill "$pid" 2>/dev/null && killed+=("$pid")
        fi
    done
    # Gone before the folders they write in are removed.
    for i in $(seq 40); do
        alive=
        for pid in "${killed[@]}"; do
            grep -qs '^State:[[:space:]]*[^Z]' /proc/"$pid"/status && alive=1
        done
        [ -n "$alive" ] || break
        sleep 0.05
    done
    return 0
}

cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
}

switches() {
    local files=(/proc/"$1"/task/*/status)
    [ "${2:-}" = main ] && files=(/proc/"$1"/status)
    cat "${files[@]}" 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }'
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }
pss_kib() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup; }

window_of() {
    local pid=$1 title=$2 secs=${3:-15} id
    local deadline=$((SECONDS + secs))
    while :; do
        id=$(xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

still_image() {
    local a b
    a=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    sleep 0.5
    b=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    [ "$a" = "$b" ]
}

# Milliseconds, with one decimal, from nanoseconds.
ms() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }
# a / b to two decimals, or "-" when either is missing.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
