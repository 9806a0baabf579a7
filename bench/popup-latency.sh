#!/usr/bin/env bash
# How fast an alarm reaches the screen, under Xvfb with openbox:
#  - from starting klaxor to its window being viewable (10 runs, in turns
#    with xclock, the bare X clock);
#  - from the start of an alarm's due second to its popup being viewable,
#    for 20 alarms due one per second, fired by the real clock.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
floor_ensure
bench_init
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

# 2. Due second to popup, fired by the clock.
prog=$E2E_TMP/prog
e2e_program_folder "$prog"
first=$(($(date +%s) + 4))
: >"$prog/alarms.dat"
for i in $(seq 0 19); do
    awk -v s=$((first + i)) -v i=$i 'BEGIN { printf "%.10f\244Bench alarm %d\244\r\n", s / 86400 + 25569, i }' \
        >>"$prog/alarms.dat"
done
watch "Tickwell Alarm !!!" 20 40 >"$E2E_TMP/seen" &
wpid=$!
e2e_wait_for 5 grep -q ready "$E2E_TMP/seen"
e2e_spawn "$prog/TKW"
wait $wpid || true
lat=()
i=0
for t in $(sed 1d "$E2E_TMP/seen"); do
    lat+=($((t - (first + i) * 1000)))
    i=$((i + 1))
done
pkill -f "$prog/klaxor" || true
lat_median=$(printf '%s\n' "${lat[@]}" | median)
lat_max=$(printf '%s\n' "${lat[@]}" | worst)

cat <<MD
## Alarm popup

| Measure | Runs | Median | Worst | Goal |
|---|---|---|---|---|
| klaxor start to window viewable | ${#starts[@]} | ${start_median} ms | ${start_max} ms | under 150 ms, and at most 1.5 × xclock |
| xclock $(floor_version) start to window viewable, in turns with klaxor | ${#floor[@]} | ${floor_median} ms | $(printf '%s\n' "${floor[@]}" | worst) ms | |
| due second to popup viewable | ${#lat[@]} | ${lat_median} ms | ${lat_max} ms | every one under 650 ms; the worst at most 100 ms |

klaxor ÷ xclock, medians: **$(ratio "$start_median" "$floor_median")**.
Due-second latencies, in order: ${lat[*]} ms.
MD
