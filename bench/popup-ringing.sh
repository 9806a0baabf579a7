#!/usr/bin/env bash
# What the ringing options cost, under Xvfb with openbox and a real
# notification server (dunst) on a private session bus:
#  - klaxor's start to window and its resident set 2 s later, with every
#    option off against every option on (10 runs each, in turns);
#  - from the start of an alarm's due second to the server receiving its
#    notification, for 20 alarms due one per second, fired by the real clock;
#  - the CPU a ringing popup uses over a minute, with and without the fade.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
# Usage: popup-ringing.sh [--quick]   (3 runs, 5 alarms, 15 s of ringing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=10 alarms=20 ring_secs=60
[ "${1:-}" = --quick ] && runs=3 alarms=5 ring_secs=15
command -v dunst >/dev/null || apt_install dunst
bench_init
e2e_start_sound
export TZ=UTC
ini=$XDG_CONFIG_HOME/TKW.ini
all_off() { rm -f "$ini"; }
all_on() { printf '[Options]\nSnooze=True\nKeepRinging=True\nRingMinutes=5\nFadeIn=True\nFadeInSeconds=30\nNotify=True\n' >"$ini"; }

mkdir -p "$XDG_CONFIG_HOME/dunst"
: >"$XDG_CONFIG_HOME/dunst/dunstrc"
e2e_spawn dunst -config "$XDG_CONFIG_HOME/dunst/dunstrc"
e2e_wait_for 10 dunstctl is-paused >/dev/null || e2e_fail "dunst did not start"
sound=$bin/SPKGLISS.WAV

# Prints "ms-to-window rss-kib" for one popup.
start_and_rss() {
    local t0 t1 pid
    "$E2E_TMP/mapwatch" "Tickwell Alarm !!!" 1 20 >"$E2E_TMP/seen" &
    local wpid=$!
    e2e_wait_for 5 grep -q ready "$E2E_TMP/seen"
    t0=$(date +%s%3N)
    "$bin/klaxor" "Bench¤$sound" >>"$E2E_TMP/programs.log" 2>&1 &
    pid=$!
    wait $wpid || true
    t1=$(sed -n 2p "$E2E_TMP/seen")
    sleep 2
    echo "$((t1 - t0)) $(rss_kib $pid)"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    dunstctl close-all
}
off_ms=() off_rss=() on_ms=() on_rss=()
for i in $(seq "$runs"); do
    all_off
    read -r ms rss < <(start_and_rss)
    off_ms+=("$ms") off_rss+=("$rss")
    all_on
    read -r ms rss < <(start_and_rss)
    on_ms+=("$ms") on_rss+=("$rss")
done

# Due second to the server receiving the notification, fired by the clock.
all_on
prog=$E2E_TMP/prog
e2e_program_folder "$prog"
first=$(($(date +%s) + 5))
: >"$prog/alarms.dat"
for i in $(seq 0 $((alarms - 1))); do
    awk -v s=$((first + i)) -v i=$i 'BEGIN { printf "%.10f\244Bench alarm %d\244\r\n", s / 86400 + 25569, i }' >>"$prog/alarms.dat"
done
dbus-monitor "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" >"$E2E_TMP/monitor" 2>&1 &
monitor=$!
E2E_PIDS+=($monitor)
sleep 1
e2e_spawn "$prog/TKW"
tkw=${E2E_PIDS[-1]}
e2e_wait_for $((alarms + 20)) sh -c "[ \$(grep -c 'member=Notify' '$E2E_TMP/monitor') -ge $alarms ]" \
    || e2e_fail "the server received $(grep -c 'member=Notify' "$E2E_TMP/monitor") of $alarms notifications"
kill $monitor
# The bodies tell which alarm each is; the bus stamps when it passed the call on.
lat=($(awk -v first=$first '/member=Notify/ { split($0, a, "time="); split(a[2], b, " "); t = b[1] }
    /string "Bench alarm/ { n = $4; gsub(/"/, "", n); printf "%d\n", (t - first - n) * 1000 }' "$E2E_TMP/monitor"))
pkill -f "$bin/klaxor" || true
pkill -f "$prog/klaxor" || true
kill "$tkw" 2>/dev/null || true
dunstctl close-all

# A ringing popup's CPU over the ring, with and without the fade.
ring_cpu() { # FadeIn value
    printf '[Options]\nKeepRinging=True\nRingMinutes=5\nFadeIn=%s\nFadeInSeconds=30\n' "$1" >"$ini"
    "$bin/klaxor" "Bench¤$sound" >>"$E2E_TMP/programs.log" 2>&1 &
    local pid=$! before after
    e2e_wait_window "Tickwell Alarm !!!" 10 >/dev/null || e2e_fail "no ringing popup"
    sleep 2
    before=$(cpu_ns $pid)
    sleep "$ring_secs"
    after=$(cpu_ns $pid)
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    ms $((after - before))
}
plain_cpu=$(ring_cpu False)
fade_cpu=$(ring_cpu True)

cat <<MD
## Ringing, fade-in and notifications

| Measure | Runs | Median | Worst |
|---|---|---|---|
| klaxor start to window, every option off | ${#off_ms[@]} | $(printf '%s\n' "${off_ms[@]}" | median) ms | $(printf '%s\n' "${off_ms[@]}" | worst) ms |
| the same, every option on (Snooze, KeepRinging, FadeIn, Notify, with dunst) | ${#on_ms[@]} | $(printf '%s\n' "${on_ms[@]}" | median) ms | $(printf '%s\n' "${on_ms[@]}" | worst) ms |
| resident set 2 s after the window, every option off | ${#off_rss[@]} | $(printf '%s\n' "${off_rss[@]}" | median) KiB | $(printf '%s\n' "${off_rss[@]}" | worst) KiB |
| the same, every option on | ${#on_rss[@]} | $(printf '%s\n' "${on_rss[@]}" | median) KiB | $(printf '%s\n' "${on_rss[@]}" | worst) KiB |
| due second to the server receiving the notification | ${#lat[@]} | $(printf '%s\n' "${lat[@]}" | median) ms | $(printf '%s\n' "${lat[@]}" | worst) ms |

A popup ringing the default sound over $ring_secs s used $plain_cpu ms of CPU without the fade and $fade_cpu ms with it (the fade is applied to the samples as they are read).
Due second to notification, in order: ${lat[*]} ms.
MD
