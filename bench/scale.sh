#!/usr/bin/env bash
# What one change to a full alarm list costs: SaveAlarms + LoadAlarms +
# ListAlarms with 100 alarms (bench/scale_bench.cpp), 200 repetitions after a
# warm-up, once with the file on the disk the temporary folder is on and once
# in memory (/dev/shm), which leaves out the wait for the disk that every
# save does so that a crash cannot lose it.
# Usage: scale.sh [--quick] [--half-repeating | --third-off]
#   --quick: 50 repetitions; --half-repeating: every second alarm repeats;
#   --third-off: as --half-repeating, and every third alarm is off.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${TKW_BIN_DIR:-$here/../build/bin}
program=${TKW_BENCH_DIR:-$bin/../bench}/scale_bench
reps=200
mode=
for arg in "$@"; do
    case $arg in
    --quick) reps=50 ;;
    --half-repeating) mode=half-repeating ;;
    --third-off) mode=third-off ;;
    esac
done
[ -x "$program" ] || { echo "scale.sh: $program is not built (bash scripts/build.sh)" >&2; exit 1; }

disk_tmp=${TMPDIR:-/tmp}
on_disk=$("$program" "$reps" $mode 2>/dev/null)
in_memory=
[ -d /dev/shm ] && [ -w /dev/shm ] && in_memory=$(TMPDIR=/dev/shm "$program" "$reps" $mode 2>/dev/null)

case $mode in
half-repeating) heading=", half of them repeating" ;;
third-off) heading=", half of them repeating, a third of them off" ;;
*) heading= ;;
esac

field() { awk -v s="$2" -v c="$3" '$1 == s { print $c }' <<<"$1"; }
row() { # label output
    [ -n "$2" ] || return 0
    echo "| $1 | $(field "$2" repetitions 2) | $(field "$2" total 2) ms | $(field "$2" total 3) ms" \
        "| $(field "$2" save 2) ms | $(field "$2" load 2) ms | $(field "$2" list 2) ms | under 5 ms |"
}

cat <<MD
## Scale: 100 alarms$heading

\`SaveAlarms\` + \`LoadAlarms\` + \`ListAlarms\` with a full table of 100 alarms,
as after every set, delete or firing: the file rewritten and flushed to the
disk, read back, and the list widget refilled (offscreen).

| File on | Runs | Median | Worst | Save, median | Load, median | List, median | Goal |
|---|---|---|---|---|---|---|---|
$(row "disk ($(stat -f -c %T "$disk_tmp"), $disk_tmp)" "$on_disk")
$(row "memory (/dev/shm)" "$in_memory")
MD
