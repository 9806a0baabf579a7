#!/usr/bin/env bash
# How fast an alarm reaches the screen, under Xvfb with openbox:
#  - from starting klaxor to its window being viewable (10 runs);
#  - from the start of an alarm's due second to its popup being viewable,
#    for 20 alarms due one per second, fired by the real clock.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${TKW_BIN_DIR:-$here/../build/bin}
export TKW_BIN_DIR=$bin
source "$here/../tests/e2e/lib.sh"
e2e_init
e2e_start_desktop
export TZ=UTC

cc -O2 -o "$E2E_TMP/mapwatch" "$here/tools/mapwatch.c" -lX11
watch() { "$E2E_TMP/mapwatch" "$@"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# 1. klaxor start to window.
starts=()
for i in $(seq 10); do
    watch "Tickwell Alarm !!!" 1 10 >"$E2E_TMP/seen" &
    wpid=$!
    e2e_wait_for 5 grep -q ready "$E2E_TMP/seen"
    t0=$(date +%s%3N)
    "$bin/klaxor" "Bench $i" &
    pid=$!
    wait $wpid || true
    t1=$(sed -n 2p "$E2E_TMP/seen")
    starts+=($((t1 - t0)))
    kill $pid
    wait $pid 2>/dev/null || true
done
start_median=$(printf '%s\n' "${starts[@]}" | median)
start_max=$(printf '%s\n' "${starts[@]}" | sort -n | tail -1)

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
lat_max=$(printf '%s\n' "${lat[@]}" | sort -n | tail -1)

cat <<MD
## Alarm popup

| Measure | Runs | Median | Worst | Goal |
|---|---|---|---|---|
| klaxor start to window viewable | ${#starts[@]} | ${start_median} ms | ${start_max} ms | under 150 ms |
| due second to popup viewable | ${#lat[@]} | ${lat_median} ms | ${lat_max} ms | every one under 650 ms |

Due-second latencies, in order: ${lat[*]} ms.
MD
