#!/usr/bin/env bash
# Both programs, started with no display and no platform named, print one line
# on standard error and end with status 1: no Qt abort, no core dump.
set -uo pipefail
bin=$1
failures=0
for program in TKW klaxor; do
    err=$(mktemp)
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" "a message" 2>"$err")
    rc=$?
    lines=$(wc -l <"$err")
    if [ $rc -eq 1 ] && [ "$lines" -eq 1 ] && [ -z "$out" ] \
        && grep -q "^$program: no graphical display found" "$err"; then
        echo "ok: $program: $(cat "$err")"
    else
        echo "FAIL: $program ended with $rc, printed $lines lines: $(cat "$err")"
        failures=$((failures + 1))
    fi
    rm -f "$err"
done
[ $failures -eq 0 ]
