#!/usr/bin/env bash
# How fast an alarm reaches the screen, under Xvfb with openbox:
#  - from starting klaxor to its window being viewable (10 runs, in turns
#    with xclock, the bare X clock);
#  - from the start of an alarm's due second to its popup being viewable,
#    for 20 alarms due one per second, fired by the real clock; then again
#    for 20 alarms that play the default sound, as most alarms do.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
floor_ensure
bench_init
e2e_start_sound
export TZ=UTC

watch() { "$E2E_TMP/mapwatch" "$@"; }

# 1. klaxor start to window, in turns with xclock, the floor for a window on X.
starts=() floor=()
for i in $(seq 10); do
    starts+=("$(time_to_window "Tickwell Alarm !!!" "$bin/klaxor" "Bench $i")")
    floor+=("$(time_to_window xclock xclock)")
done
start_median=$(printf '%s\n' "${starts[@]}" | median)
start_max=$(printf '%s\n' "${starts[@]}" | worst)
floor_median=$(printf '%s\n' "${floor[@]}" | median)

# 2. Due second to popup, fired by the clock: latencies in ms, one per line.
due_latencies() { # sound file, or nothing
    local prog=$E2E_TMP/prog$# first i t
    e2e_program_folder "$prog"
    first=$(($(date +%s) + 4))
    : >"$prog/alarms.dat"
    for i in $(seq 0 19); do
        awk -v s=$((first + i)) -v i=$i -v snd="${1:+$prog/$1}" \
            'BEGIN { printf "%.10f\244Bench alarm %d\244%s\r\n", s / 86400 + 25569, i, snd }' >>"$prog/alarms.dat"
    done
    watch "Tickwell Alarm !!!" 20 40 >"$E2E_TMP/seen" &
    local wpid=$!
    e2e_wait_for 5 grep -q ready "$E2E_TMP/seen"
    e2e_spawn "$prog/TKW"
    local tkw=${E2E_PIDS[-1]}
    wait $wpid || true
    i=0
    for t in $(sed 1d "$E2E_TMP/seen"); do
        echo $((t - (first + i) * 1000))
        i=$((i + 1))
    done
    pkill -f "$prog/klaxor" || true
    kill "$tkw" 2>/dev/null || true
    wait "$tkw" 2>/dev/null || true
}
# Plain assignments, so that a failed run stops the script under set -e.
out=$(due_latencies)
lat=($out)
lat_median=$(printf '%s\n' "${lat[@]}" | median)
lat_max=$(printf '%s\n' "${lat[@]}" | worst)
out=$(due_latencies SPKGLISS.WAV)
slat=($out)
slat_median=$(printf '%s\n' "${slat[@]}" | median)
slat_max=$(printf '%s\n' "${slat[@]}" | worst)

cat <<MD
## Alarm popup

| Measure | Runs | Median | Worst | Goal |
|---|---|---|---|---|
| klaxor start to window viewable | ${#starts[@]} | ${start_median} ms | ${start_max} ms | under 150 ms, and at most 1.5 × xclock |
| xclock $(floor_version) start to window viewable, in turns with klaxor | ${#floor[@]} | ${floor_median} ms | $(printf '%s\n' "${floor[@]}" | worst) ms | |
| due second to popup viewable | ${#lat[@]} | ${lat_median} ms | ${lat_max} ms | every one under 650 ms; the worst at most 100 ms |
| the same, alarms with the default sound | ${#slat[@]} | ${slat_median} ms | ${slat_max} ms | every one under 650 ms; the worst at most 100 ms |

klaxor ÷ xclock, medians: **$(ratio "$start_median" "$floor_median")**.
Due-second latencies, in order: ${lat[*]} ms.
With the sound, in order: ${slat[*]} ms.
MD
