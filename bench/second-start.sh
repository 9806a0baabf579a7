#!/usr/bin/env bash
# How fast a second start brings the running clock back, under Xvfb with
# openbox: from starting the second copy to the first copy's window being
# viewable again, 20 runs with the first minimized to the taskbar and 20 with
# it in the tray (wmdocker), and how long the second copy itself runs.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${TKW_BIN_DIR:-$here/../build/bin}
export TKW_BIN_DIR=$bin
source "$here/../tests/e2e/lib.sh"
e2e_init
e2e_start_desktop

cc -O2 -o "$E2E_TMP/mapwatch" "$here/tools/mapwatch.c" -lX11
cc -O2 -o "$E2E_TMP/netclose" "$here/../tests/e2e/tools/netclose.c" -lX11
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
worst() { sort -n | tail -1; }
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
is_hidden() { ! is_viewable "$1"; }

prog=$E2E_TMP/prog
e2e_program_folder "$prog"
printf '[Options]\nCloseToTray=True\n' >"$XDG_CONFIG_HOME/TKW.ini"
e2e_spawn "$prog/TKW"
W=$(e2e_wait_window Tickwell 15)
sleep 0.5

# One run: put the window away with the given command, then time the wake-up.
# Prints "to-viewable second-copy-ran" in milliseconds.
run() {
    "$@"
    e2e_wait_for 5 is_hidden "$W"
    sleep 0.2
    "$E2E_TMP/mapwatch" Tickwell 1 5 >"$E2E_TMP/seen" &
    local wpid=$! t0 t1 tend
    e2e_wait_for 5 grep -q ready "$E2E_TMP/seen"
    t0=$(date +%s%3N)
    "$prog/TKW"
    tend=$(date +%s%3N)
    wait $wpid || true
    t1=$(sed -n 2p "$E2E_TMP/seen")
    [ -n "$t1" ] || { echo "the window did not come back" >&2; exit 1; }
    echo "$((t1 - t0)) $((tend - t0))"
    xdotool windowactivate --sync "$W"
}
minimize() { xdotool windowminimize --sync "$W"; }
to_tray() { "$E2E_TMP/netclose" "$W"; }

: >"$E2E_TMP/minimized"
for i in $(seq 20); do run minimize >>"$E2E_TMP/minimized"; done

wmdocker >/dev/null 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 10 sh -c 'xwininfo -root -tree | grep -q "\"Docker\""'
: >"$E2E_TMP/tray"
for i in $(seq 20); do run to_tray >>"$E2E_TMP/tray"; done

row() { # label file
    local shown ran
    shown=$(cut -d' ' -f1 "$2")
    ran=$(cut -d' ' -f2 "$2")
    echo "| $1 | $(wc -l <"$2") | $(median <<<"$shown") ms | $(worst <<<"$shown") ms | $(median <<<"$ran") ms | $(worst <<<"$ran") ms | under 300 ms |"
}

cat <<MD
## Second start

From starting \`TKW\` a second time to the running copy's window being viewable
again, and how long the second copy ran (it ends once the running copy has
handled the wake-up).

| First copy | Runs | To window, median | To window, worst | Second copy ran, median | Worst | Goal |
|---|---|---|---|---|---|---|
$(row "minimized to the taskbar" "$E2E_TMP/minimized")
$(row "in the tray" "$E2E_TMP/tray")
MD
