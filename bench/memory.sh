#!/usr/bin/env bash
# How much memory each program holds, under Xvfb with openbox, a D-Bus
# session and a sound server: the resident set (VmRSS) and the proportional
# set (Pss, shared pages divided among the processes that map them) of `TKW`
# after 10 s idle on the Clock tab, of `klaxor` 10 s after it opened with a
# message and played its sound, and of GNOME Clocks 10 s after it opened, all
# started the same way in the same run, and of xclock, the floor for a clock
# window on X. GNOME Clocks rings its alarms in its own window, so its one
# figure stands against both of ours.
# Usage: memory.sh [--quick]   (--quick: 1 run instead of 3)
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
runs=3
[ "${1:-}" = --quick ] && runs=1

peer=
peer_ensure && peer=1
floor_ensure
bench_init
peer_session
e2e_start_sound

prog=$E2E_TMP/prog
e2e_program_folder "$prog"

: >"$E2E_TMP/tkw"
: >"$E2E_TMP/klaxor"
: >"$E2E_TMP/peer"
: >"$E2E_TMP/xclock"
for i in $(seq "$runs"); do
    pids=()
    "$prog/TKW" >>"$E2E_TMP/programs.log" 2>&1 &
    tkw=$!
    pids+=($tkw)
    "$prog/klaxor" "Bench message $i[vbCrLf]on two lines¤$prog/SPKGLISS.WAV" >>"$E2E_TMP/programs.log" 2>&1 &
    klaxor=$!
    pids+=($klaxor)
    xclock >>"$E2E_TMP/programs.log" 2>&1 &
    xclock=$!
    pids+=($xclock)
    if [ -n "$peer" ]; then
        gnome-clocks >>"$E2E_TMP/programs.log" 2>&1 &
        clocks=$!
        pids+=($clocks)
    fi
    window_of $tkw Tickwell >/dev/null || e2e_fail "no clock window"
    window_of $klaxor "Tickwell Alarm !!!" >/dev/null || e2e_fail "no popup window"
    window_of $xclock xclock >/dev/null || e2e_fail "no xclock window"
    [ -n "$peer" ] && { window_of $clocks Clocks 30 >/dev/null || e2e_fail "no GNOME Clocks window"; }
    sleep 10
    echo "$(rss_kib $tkw) $(pss_kib $tkw)" >>"$E2E_TMP/tkw"
    echo "$(rss_kib $klaxor) $(pss_kib $klaxor)" >>"$E2E_TMP/klaxor"
    echo "$(rss_kib $xclock) $(pss_kib $xclock)" >>"$E2E_TMP/xclock"
    [ -n "$peer" ] && echo "$(rss_kib $clocks) $(pss_kib $clocks)" >>"$E2E_TMP/peer"
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
done

mb() { awk '{ printf "%.1f\n", $1 * 1024 / 1e6 }'; }
col() { cut -d' ' -f"$2" "$1" | median | mb; }
row() { # label file goal
    echo "| $1 | $(wc -l <"$2") | $(col "$2" 1) MB | $(col "$2" 2) MB | $3 |"
}
peer_rss=
[ -n "$peer" ] && peer_rss=$(col "$E2E_TMP/peer" 1)

cat <<MD
## Memory

Medians of the runs, in MB (10⁶ bytes). The goals are for the resident set.

| Program | Runs | Resident set | Proportional set | Goal |
|---|---|---|---|---|
$(row "TKW, 10 s idle on the Clock tab" "$E2E_TMP/tkw" "at most 32 MB, and smaller than the peer")
$(row "klaxor, showing a message, 10 s after its sound began" "$E2E_TMP/klaxor" "at most 30 MB, and smaller than the peer")
$(row "xclock $(floor_version), 10 s idle" "$E2E_TMP/xclock" "")
$([ -n "$peer" ] && row "GNOME Clocks $(dpkg-query -W -f '${Version}' gnome-clocks 2>/dev/null), 10 s idle on its first page" "$E2E_TMP/peer" "" || echo "| GNOME Clocks | not measured: it could not be installed | | | |")

Resident set ÷ xclock's: TKW **$(ratio "$(col "$E2E_TMP/tkw" 1)" "$(col "$E2E_TMP/xclock" 1)")**, klaxor **$(ratio "$(col "$E2E_TMP/klaxor" 1)" "$(col "$E2E_TMP/xclock" 1)")**.
Resident set ÷ GNOME Clocks's: TKW **$(ratio "$(col "$E2E_TMP/tkw" 1)" "$peer_rss")**, klaxor **$(ratio "$(col "$E2E_TMP/klaxor" 1)" "$peer_rss")**.
MD
