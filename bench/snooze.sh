#!/usr/bin/env bash
# Snooze in the alarm popup, under Xvfb with openbox:
#  - klaxor start to window viewable and its resident set, with Snooze off
#    and on, and, with a folder of earlier programs given, theirs as well,
#    taken in turns in the same run;
#  - from the Snooze key press to the alarm's line being in alarms.dat, with
#    the clock running (20 presses). The press is taken as xdotool is
#    started, so the figure includes xdotool's own start (a few ms).
# Usage: snooze.sh [--quick] [BEFORE_BIN_DIR]
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=10 presses=20
[ "${1:-}" = --quick ] && { runs=3 presses=5; shift; }
before_bin=${1:-}
bench_init

prog=$E2E_TMP/prog
e2e_program_folder "$prog"
ini=$XDG_CONFIG_HOME/TKW.ini
snooze() { printf '[Options]\nSnooze=%s\nSnoozeMinutes=60\n' "$1" >"$ini"; }
variants=(off on)
[ -n "$before_bin" ] && variants=(before off on)
program_of() { [ "$1" = before ] && echo "$before_bin/klaxor" || echo "$prog/klaxor"; }
setting_of() { [ "$1" = on ] && echo True || echo False; }

declare -A times rss
for v in "${variants[@]}"; do
    snooze "$(setting_of "$v")"
    time_to_window "Tickwell Alarm !!!" "$(program_of "$v")" "Warm-up" >/dev/null
done
for i in $(seq "$runs"); do
    for v in "${variants[@]}"; do
        snooze "$(setting_of "$v")"
        times[$v]+="$(time_to_window "Tickwell Alarm !!!" "$(program_of "$v")" "Bench $i") "
    done
done
for i in 1 2 3; do
    for v in "${variants[@]}"; do
        snooze "$(setting_of "$v")"
        "$(program_of "$v")" "Bench message $i[vbCrLf]on two lines" >>"$E2E_TMP/programs.log" 2>&1 &
        pid=$!
        window_of $pid "Tickwell Alarm !!!" >/dev/null || e2e_fail "no popup window"
        sleep 2
        rss[$v]+="$(rss_kib $pid) "
        kill $pid
        wait $pid 2>/dev/null || true
    done
done

# Press to line, against the running clock.
snooze True
e2e_spawn "$prog/TKW"
window_of $! Tickwell >/dev/null || e2e_fail "no clock window"
sep=$'\244'
lat=()
for i in $(seq "$presses"); do
    "$prog/klaxor" "Snooze bench $i" >>"$E2E_TMP/programs.log" 2>&1 &
    pid=$!
    wid=$(window_of $pid "Tickwell Alarm !!!") || e2e_fail "no popup window"
    xdotool windowactivate --sync "$wid"
    t0=$(date +%s%N)
    xdotool key alt+s
    until grep -qa "${sep}Snooze bench $i${sep}" "$prog/alarms.dat" 2>/dev/null; do :; done
    t1=$(date +%s%N)
    lat+=($(((t1 - t0) / 1000000)))
    e2e_wait_for 10 sh -c "! kill -0 $pid" || e2e_fail "the popup stayed open after Snooze"
done

row() { # label variant
    local t r
    t=$(echo "${times[$2]}" | tr ' ' '\n' | grep .)
    r=$(echo "${rss[$2]}" | tr ' ' '\n' | grep .)
    echo "| $1 | $runs | $(echo "$t" | median) ms | $(echo "$t" | worst) ms | $(echo "$r" | median | awk '{ printf "%.1f MB", $1 * 1024 / 1e6 }') |"
}
cat <<MD
## Snooze

From starting \`klaxor\` to its window being viewable, and its resident set
2 s after it opened (median of 3, in MB of 10⁶ bytes), taken in turns in one
run.

| Popup | Runs | Median | Worst | Resident set |
|---|---|---|---|---|
$([ -n "$before_bin" ] && row "before Snooze existed" before; row "Snooze off" off; row "Snooze on" on)

From the Snooze key press to the alarm's line being in \`alarms.dat\`, with the
clock running: ${#lat[@]} presses, median $(printf '%s\n' "${lat[@]}" | median) ms, worst $(printf '%s\n' "${lat[@]}" | worst) ms.
MD
