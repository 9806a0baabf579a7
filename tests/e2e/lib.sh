# Shared by the desktop tests: a private X server with a real window manager,
# a private sound server whose output can be recorded, temporary HOME and XDG
# folders, and clean-up of everything started. Source it, then call e2e_init.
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
#   e2e_spawn CMD...              starts CMD in the background, stopped on exit
#   e2e_fail MESSAGE

set -euo pipefail

E2E_PIDS=()

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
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

e2e_spawn() {
    "$@" &
    E2E_PIDS+=($!)
}

e2e_wait_for() {
    local secs=$1
    shift
    local deadline=$((SECONDS + secs))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

e2e_start_desktop() {
    local fdfile=$E2E_TMP/display
    # A second desktop in the same test must not read the first one's number.
    rm -f "$fdfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>"$E2E_TMP/xvfb.log" &
    E2E_PIDS+=($!)
    e2e_wait_for 10 test -s "$fdfile" || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=:$(tr -d '\n' <"$fdfile")
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
        || e2e_fail "openbox did not start"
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
    parec -d tkw_null.monitor --latency-msec=20 --file-format=wav --format=s16le --rate=44100 --channels=1 "$1" &
    E2E_RECORDER=$!
    E2E_PIDS+=($E2E_RECORDER)
    # Sound played before the recorder is connected is lost to it.
    e2e_wait_for 10 sh -c 'pactl list short source-outputs | grep -q .' || e2e_fail "the recorder did not connect"
    # Until then the null sink rendered in two-second blocks, and it finishes
    # the one it is in before it follows the recorder's short latency: sound
    # played meanwhile would be rendered late, and partly lost.
    e2e_wait_for 5 e2e_sink_settled || e2e_fail "the null sink did not settle"
    sleep 0.2
}

e2e_sink_settled() {
    pactl list sinks | awk '/^\tLatency:/ { exit !($2 < 100000) }'
}

e2e_record_stop() {
    [ -n "$E2E_RECORDER" ] || return 0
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
    local title=$1 secs=${2:-10} id
    local deadline=$((SECONDS + secs))
    while :; do
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}
