#!/usr/bin/env bash
# How fast each clock opens, under Xvfb with openbox and a D-Bus session:
# from starting `TKW` to its window being viewable, and the same for GNOME
# Clocks started the same way in the same run. Runs are taken in turns, after
# one unmeasured start of each, so both find their files in the page cache.
# Usage: startup.sh [--quick]   (--quick: 3 runs each instead of 10)
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=10
[ "${1:-}" = --quick ] && runs=3

peer=
peer_ensure && peer=1
bench_init
peer_session

prog=$E2E_TMP/prog
e2e_program_folder "$prog"

tkw=() clocks=()
time_to_window Tickwell "$prog/TKW" >/dev/null
[ -n "$peer" ] && time_to_window Clocks gnome-clocks >/dev/null
for i in $(seq "$runs"); do
    tkw+=("$(time_to_window Tickwell "$prog/TKW")")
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

cat <<MD
## Start-up

From starting the program to its main window being viewable.

| Program | Runs | Median | Worst | Goal |
|---|---|---|---|---|
| TKW | ${#tkw[@]} | ${tkw_median} ms | ${tkw_worst} ms | under 150 ms, and faster than the peer |
${peer_row}

${ratio_line}
TKW, in order: ${tkw[*]} ms.${peer:+ GNOME Clocks, in order: ${clocks[*]} ms.}
MD
