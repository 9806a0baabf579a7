# Shared by the desktop tests: a private X server with a real window manager,
# a private sound server whose output can be recorded, temporary HOME and XDG
# folders, and clean-up of everything started. Source it, then call e2e_init.
#
# Every deadline below is in seconds (fractions allowed) and is multiplied by
# TKW_TEST_SLOWDOWN (set by CTest; 1 when unset), so a slow or busy machine
# gets more time while a state that comes at once still ends the wait at once.
#
#   e2e_init                      temporary folders and a session bus; everything is stopped on exit
#   e2e_start_desktop             Xvfb (a free display) + openbox; sets DISPLAY
#   e2e_start_sound               PulseAudio with a null sink; sets PULSE_SERVER
#   e2e_record_start FILE         records the null sink's output as WAV, once the sink keeps pace
#   e2e_record_stop
#   e2e_program_folder DIR        a program folder with the built programs
#   e2e_stub_popup DIR            a popup there that only records its starts
#   e2e_wait_window TITLE [SECS]  prints the id of a visible window titled TITLE
#   e2e_wait_for SECS CMD...      retries CMD until it succeeds
#   e2e_wait_stable SECS CMD...   retries until CMD prints the same, not empty, twice running
#   e2e_never SECS CMD...         fails as soon as CMD succeeds within SECS: for what must not happen
#   e2e_window_painted WID FILE   saves the window as FILE once it has painted
#   e2e_tab_is WID N [SCALE]      the clock window WID shows its tab N (0 to 3) selected
#   e2e_secs SECS                 SECS scaled, whole seconds, for timeout(1)
#   e2e_spawn CMD...              starts CMD in the background, output to a log, stopped on exit
#   e2e_fail MESSAGE              ends the test, printing what was on screen and the programs' last output

set -euo pipefail

E2E_PIDS=()

E2E_SLOWDOWN=${TKW_TEST_SLOWDOWN:-1}

# The wait under way, kept in a file: many waits run in a command substitution.
e2e_waiting() {
    [ -n "${E2E_TMP:-}" ] || return 0
    if [ -n "$1" ]; then printf '%s\n' "$1" >"$E2E_TMP/waiting"; else rm -f "$E2E_TMP/waiting"; fi
}

e2e_fail() {
    echo "FAIL: $*" >&2
    e2e_report >&2
    exit 1
}

# What the test saw when it gave up: its last unmet wait, the windows on
# screen with their states, and the last lines of every program's output.
e2e_report() {
    local w log
    echo "--- what the test saw"
    [ -s "$E2E_TMP/waiting" ] && echo "last unmet wait: $(cat "$E2E_TMP/waiting")"
    if [ -n "${DISPLAY:-}" ] && xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; then
        echo "active window: $(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed 's/.*# //')"
        echo "windows on $DISPLAY (id, geometry, map state, WM_STATE, _NET_WM_STATE, title):"
        # The managed windows, then unmanaged ones on top (menus, drop-down lists).
        for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,/ /g' | grep -v '^_NET') \
            $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ && /"/ {print $1}' \
                | while read -r w; do xwininfo -id "$w" | grep -q IsViewable && echo "$w"; done); do
            printf '  %s %s %s %s [%s] "%s"\n' "$w" \
                "$(xwininfo -id "$w" 2>/dev/null | awk '/-geometry/ {print $2}')" \
                "$(xwininfo -id "$w" 2>/dev/null | awk '/Map State/ {print $3}')" \
                "$(xprop -id "$w" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p')" \
                "$(xprop -id "$w" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= //p')" \
                "$(xdotool getwindowname "$w" 2>/dev/null)"
        done
    else
        echo "no display, or no window manager on it"
    fi
    for log in "$E2E_TMP"/*.log "$E2E_TMP"/logs/*.log; do
        [ -s "$log" ] || continue
        echo "--- last lines of ${log#"$E2E_TMP"/}"
        tail -n 12 "$log"
    done
    echo "---"
}

e2e_cleanup() {
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        wait "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    [ -n "${E2E_TMP:-}" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_TMP"
    return 0
}

e2e_init() {
    : "${TKW_BIN_DIR:?TKW_BIN_DIR must name the folder holding the built programs}"
    E2E_TMP=$(mktemp -d /tmp/tkw-e2e.XXXXXX)
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    export HOME=$E2E_TMP/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export XDG_CONFIG_DIRS=$E2E_TMP/etc-xdg XDG_DATA_DIRS=/usr/local/share:/usr/share
    export XDG_RUNTIME_DIR=$E2E_TMP/run
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY PULSE_SERVER
    e2e_start_bus
}

# A private session bus. Without one, D-Bus would launch a bus of its own for
# the display, and that bus outlives the test.
e2e_start_bus() {
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$E2E_TMP/dbus.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 10 test -S "$XDG_RUNTIME_DIR/bus" || e2e_fail "the session bus did not start: $(cat "$E2E_TMP/dbus.log")"
}

E2E_SPAWNED=0
e2e_spawn() {
    mkdir -p "$E2E_TMP/logs"
    E2E_SPAWNED=$((E2E_SPAWNED + 1))
    "$@" >"$E2E_TMP/logs/$E2E_SPAWNED-$(basename "$1").log" 2>&1 &
    E2E_PIDS+=($!)
}

e2e_now_ms() {
    local t=${EPOCHREALTIME//[!0-9]/}
    echo $((10#$t / 1000))
}
e2e_ms() { awk -v s="$1" -v f="$E2E_SLOWDOWN" 'BEGIN { printf "%d", s * f * 1000 }'; }
e2e_secs() { awk -v s="$1" -v f="$E2E_SLOWDOWN" 'BEGIN { n = s * f; printf "%d", n == int(n) ? n : int(n) + 1 }'; }

e2e_wait_for() {
    local ms
    ms=$(e2e_ms "$1")
    shift
    e2e_waiting "$* (for $ms ms)"
    local deadline=$(($(e2e_now_ms) + ms))
    until "$@" >/dev/null 2>&1; do
        [ "$(e2e_now_ms)" -ge $deadline ] && return 1
        sleep 0.05
    done
    e2e_waiting ""
}

e2e_wait_stable() {
    local ms last= now
    ms=$(e2e_ms "$1")
    shift
    e2e_waiting "the same output twice from $* (for $ms ms)"
    local deadline=$(($(e2e_now_ms) + ms))
    while :; do
        now=$("$@" 2>/dev/null) || now=
        [ -n "$now" ] && [ "$now" = "$last" ] && break
        last=$now
        [ "$(e2e_now_ms)" -ge $deadline ] && return 1
        sleep 0.1
    done
    e2e_waiting ""
}

e2e_never() {
    local ms
    ms=$(e2e_ms "$1")
    shift
    local deadline=$(($(e2e_now_ms) + ms))
    while [ "$(e2e_now_ms)" -lt $deadline ]; do
        if "$@" >/dev/null 2>&1; then
            e2e_waiting "that $* never succeeds (it did)"
            return 1
        fi
        sleep 0.05
    done
}

e2e_start_desktop() {
    local fdfile=$E2E_TMP/display
    # A second desktop in the same test must not read the first one's number.
    rm -f "$fdfile"
    # No reset when the last client leaves: a reset while the window manager
    # connects (after a quick client, or a stray one) leaves it no display.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" 2>"$E2E_TMP/xvfb.log" &
    E2E_PIDS+=($!)
    e2e_wait_for 10 test -s "$fdfile" || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=:$(tr -d '\n' <"$fdfile")
    e2e_wait_for 10 xdpyinfo || e2e_fail "Xvfb on $DISPLAY takes no clients: $(cat "$E2E_TMP/xvfb.log")"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    E2E_WM=$!
    # One that died cannot become ready: that ends the wait at once.
    e2e_wait_for 10 e2e_wm_ready_or_gone || e2e_fail "openbox did not start"
    kill -0 "$E2E_WM" 2>/dev/null || e2e_fail "openbox ended as it started"
}

e2e_wm_ready_or_gone() {
    kill -0 "$E2E_WM" 2>/dev/null || return 0
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}

# The selected tab is the one whose top left differs in colour from the other three.
e2e_tab_is() {
    local shot=$E2E_TMP/tabs-$1.png s=${3:-1} x colours
    import -window "$1" "$shot" 2>/dev/null || return 1
    colours=$(for x in 8 72 136 200; do convert "$shot" -crop "1x1+$((x * s))+$((3 * s))" -format '%[hex:p{0,0}]\n' info:; done)
    [ "$(echo "$colours" | sort | uniq -u | wc -l)" -eq 1 ] \
        && [ "$(echo "$colours" | sed -n "$(($2 + 1))p")" = "$(echo "$colours" | sort | uniq -u)" ]
}

# Saves window WID as FILE once it has painted: Qt shows a whole frame at
# once, and a window not yet painted is all one colour.
e2e_window_painted() {
    import -window "$1" "$2" 2>/dev/null && [ "$(identify -format %k "$2")" -gt 1 ]
}

e2e_start_sound() {
    local socket=$XDG_RUNTIME_DIR/tkw-pulse.sock
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false --log-target=stderr \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
        --load="module-null-sink sink_name=tkw_null" >"$E2E_TMP/pulse.log" 2>&1 &
    E2E_PIDS+=($!)
    export PULSE_SERVER=unix:$socket
    e2e_wait_for 10 pactl info || e2e_fail "PulseAudio did not start: $(tail -3 "$E2E_TMP/pulse.log")"
}

E2E_RECORDER=
e2e_record_start() {
    E2E_RECORDING=$1
    parec -d tkw_null.monitor --latency-msec=20 --file-format=wav --format=s16le --rate=44100 --channels=1 "$1" &
    E2E_RECORDER=$!
    E2E_PIDS+=($E2E_RECORDER)
    # Sound played before the recorder is connected is lost to it.
    e2e_wait_for 10 sh -c 'pactl list short source-outputs | grep -q .' || e2e_fail "the recorder did not connect"
    # Until then the null sink rendered in two-second blocks, and it finishes
    # the one it is in before it follows the recorder's short latency: sound
    # played meanwhile would be rendered late, and partly lost.
    e2e_wait_for 5 e2e_sink_settled || e2e_fail "the null sink did not settle"
    # Settled once a fifth of a second more has reached the file.
    E2E_RECORD_T0=$(e2e_now_ms)
    E2E_RECORD_R0=$(e2e_recorded_ms)
    e2e_wait_for 5 e2e_recorded_past $((E2E_RECORD_R0 + 200)) || e2e_fail "the recorder did not keep pace"
}

# Milliseconds of sound in the recording so far (16-bit mono at 44.1 kHz).
e2e_recorded_ms() {
    local size
    size=$(stat -c %s "$E2E_RECORDING" 2>/dev/null || echo 0)
    echo $(((size > 44 ? size - 44 : 0) * 10 / 882))
}
e2e_recorded_past() { [ "$(e2e_recorded_ms)" -ge "$1" ]; }

e2e_sink_settled() {
    pactl list sinks | awk '/^\tLatency:/ { exit !($2 < 100000) }'
}

e2e_record_stop() {
    [ -n "$E2E_RECORDER" ] || return 0
    # What was played up to now must be in the file before the recorder stops.
    e2e_wait_for 5 e2e_recorded_past $((E2E_RECORD_R0 + $(e2e_now_ms) - E2E_RECORD_T0 - 100)) \
        || e2e_fail "the recorder fell behind"
    kill -INT "$E2E_RECORDER" 2>/dev/null || true
    wait "$E2E_RECORDER" 2>/dev/null || true
    E2E_RECORDER=
}

e2e_program_folder() {
    local dir=$1 f
    mkdir -p "$dir"
    for f in "$TKW_BIN_DIR"/*; do
        [ -f "$f" ] && cp -p "$f" "$dir/"
    done
    # The libraries loaded on first use, from beside the programs.
    cp -pr "$TKW_BIN_DIR/modules" "$dir/"
}

# Replaces the popup in a program folder by a stand-in that records each
# start in DIR/starts: the second it came, the number of arguments, the first.
e2e_stub_popup() {
    rm -f "$1/klaxor"
    cat >"$1/klaxor" <<'SH'
#!/bin/sh
printf '%s %s %s\n' "$(date +%s)" "$#" "$1" >>"$(dirname "$0")/starts"
SH
    chmod +x "$1/klaxor"
}

e2e_wait_window() {
    local title=$1 ms id
    ms=$(e2e_ms "${2:-10}")
    local deadline=$(($(e2e_now_ms) + ms))
    while :; do
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if [ "$(e2e_now_ms)" -ge $deadline ]; then
            e2e_waiting "a visible window titled \"$title\" (for $ms ms)"
            return 1
        fi
        sleep 0.05
    done
}
