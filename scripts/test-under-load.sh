#!/usr/bin/env bash
# Runs the whole test command (scripts/test.sh, arguments and environment
# passed on) while every core runs a busy loop at this script's own priority,
# as on a CI machine that is seldom idle. The loops end when this script
# ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

hogs=()
run=
stop_hogs() {
    [ -z "$run" ] || kill -TERM -- "-$run" 2>/dev/null || true
    [ ${#hogs[@]} -gt 0 ] || return 0
    kill "${hogs[@]}" 2>/dev/null || true
    # Killed, they end with 143: under errexit that must not become ours.
    wait "${hogs[@]}" 2>/dev/null || true
    hogs=()
}
# The script's own status, not that of the last loop stopped.
trap 'rc=$?; stop_hogs; exit $rc' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

for _ in $(seq "$(nproc)"); do
    # Pure computation in a shell of its own; it also ends by itself once
    # this script is gone, even killed with no chance to clean up.
    bash -c 'while kill -0 "$1" 2>/dev/null; do for ((i = 0; i < 200000; i++)); do :; done; done' hog $$ &
    hogs+=($!)
done
echo "test-under-load: $(nproc) busy loops running (pids ${hogs[*]})"

start=$SECONDS
rc=0
# In a process group of its own, so that a signal to this script stops the
# whole run (bash would otherwise finish the command before its trap).
setsid bash scripts/test.sh "$@" &
run=$!
wait "$run" || rc=$?
run=
echo "test-under-load: scripts/test.sh ended with $rc after $((SECONDS - start)) s"
exit $rc
