#!/usr/bin/env bash
# How fast each clock opens, under Xvfb with openbox and a D-Bus session:
# from starting `TKW` to its window being viewable, and the same for GNOME
# Clocks and the bare X clock (xclock, the floor for a clock window on X)
# started the same way in the same run. Runs are taken in turns, after one
# unmeasured start of each, so all find their files in the page cache.
# Usage: startup.sh [--quick]   (--quick: 3 runs each instead of 10)
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=10
[ "${1:-}" = --quick ] && runs=3

peer=
peer_ensure && peer=1
floor_ensure
bench_init
peer_session

prog=$E2E_TMP/prog
e2e_program_folder "$prog"

tkw=() clocks=() xclock=()
time_to_window Tickwell "$prog/TKW" >/dev/null
time_to_window xclock xclock >/dev/null
[ -n "$peer" ] && time_to_window Clocks gnome-clocks >/dev/null
for i in $(seq "$runs"); do
    tkw+=("$(time_to_window Tickwell "$prog/TKW")")
    xclock+=("$(time_to_window xclock xclock)")
    [ -n "$peer" ] && clocks+=("$(time_to_window Clocks gnome-clocks)")
done

tkw_median=$(printf '%s\n' "${tkw[@]}" | median)
tkw_worst=$(printf '%s\n' "${tkw[@]}" | worst)
if [ -n "$peer" ]; then
    peer_median=$(printf '%s\n' "${clocks[@]}" | median)
    peer_row="| GNOME Clocks $(dpkg-query -W -f '${Version}' gnome-clocks 2>/dev/null) | ${#clocks[@]} | ${peer_median} ms | $(printf '%s\n' "${clocks[@]}" | worst) ms | |"
    ratio_line="TKW ÷ GNOME Clocks, medians: **$(ratio "$tkw_median" "$peer_median")**."
else
    peer_row="| GNOME Clocks | not measured: it could not be installed | | | |"
    ratio_line=
fi
xclock_median=$(printf '%s\n' "${xclock[@]}" | median)

cat <<MD
## Start-up

From starting the program to its main window being viewable.

| Program | Runs | Median | Worst | Goal |
|---|---|---|---|---|
| TKW | ${#tkw[@]} | ${tkw_median} ms | ${tkw_worst} ms | under 150 ms, faster than the peer, at most 1.5 × xclock |
| xclock $(floor_version) | ${#xclock[@]} | ${xclock_median} ms | $(printf '%s\n' "${xclock[@]}" | worst) ms | |
${peer_row}

TKW ÷ xclock, medians: **$(ratio "$tkw_median" "$xclock_median")**.
${ratio_line}
TKW, in order: ${tkw[*]} ms. xclock, in order: ${xclock[*]} ms.${peer:+ GNOME Clocks, in order: ${clocks[*]} ms.}
MD
