#!/usr/bin/env bash
# What playing its sound costs the popup, and how one build compares with
# another: from starting `klaxor` to its window being viewable, and its
# resident and proportional set 3 s later while the sound plays, under Xvfb
# with openbox and a sound server with a null sink. Each build plays the
# default sound and a one-hour WAV (16-bit mono, 22.05 kHz, 159 MB). Runs of
# the builds are taken in turns, after one unmeasured start of each, so both
# find their files in the page cache and share whatever else the machine does.
# Usage: popup-sound.sh [--quick] [OTHER_BIN_DIR]
#   OTHER_BIN_DIR: another build's bin folder (say, of the main branch), measured beside this one's.
#   --quick: 3 and 1 runs instead of 30 and 7.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/common.sh"
starts=30 memruns=7
if [ "${1:-}" = --quick ]; then
    starts=3 memruns=1
    shift
fi
other=${1:-}

bench_init
e2e_start_sound

builds=(this)
e2e_program_folder "$E2E_TMP/this"
if [ -n "$other" ]; then
    builds+=(other)
    TKW_BIN_DIR=$other e2e_program_folder "$E2E_TMP/other"
fi
long="$E2E_TMP/an hour.wav"
sox -n -e signed -b 16 -c 1 -r 22050 "$long" synth 3600 sine 440 vol 0.5
title="Tickwell Alarm !!!"

# Milliseconds from starting the popup with the sound to its window being viewable.
time_start() { time_to_window "$title" "$E2E_TMP/$1/klaxor" "Bench¤$2"; } # build sound

# Resident and proportional set in KiB, 3 s into the sound.
memory() { # build sound
    local pid line
    "$E2E_TMP/$1/klaxor" "Bench¤$2" >>"$E2E_TMP/programs.log" 2>&1 &
    pid=$!
    window_of $pid "$title" >/dev/null || e2e_fail "no popup window from $1"
    sleep 3
    line="$(rss_kib $pid) $(pss_kib $pid)"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    echo "$line"
}

declare -A times rss pss
sounds=(default long)
path_of() { [ "$1" = default ] && echo "$E2E_TMP/this/SPKGLISS.WAV" || echo "$long"; }
for b in "${builds[@]}"; do
    for s in "${sounds[@]}"; do
        time_start "$b" "$(path_of "$s")" >/dev/null
    done
done
for i in $(seq "$starts"); do
    for s in "${sounds[@]}"; do
        for b in "${builds[@]}"; do
            times[$b.$s]+="$(time_start "$b" "$(path_of "$s")") "
        done
    done
done
for i in $(seq "$memruns"); do
    for s in "${sounds[@]}"; do
        for b in "${builds[@]}"; do
            read -r r p < <(memory "$b" "$(path_of "$s")")
            rss[$b.$s]+="$r " pss[$b.$s]+="$p "
        done
    done
done

med() { printf '%s\n' $1 | median; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }
label() { [ "$1" = this ] && echo "this build ($(git -C "$here" log -1 --format=%h 2>/dev/null || echo '?'))" || echo "other build"; }
sound_label() { [ "$1" = default ] && echo "SPKGLISS.WAV, 3 s" || echo "one-hour WAV, 159 MB"; }

echo "## Popup with its sound"
echo
echo "From starting \`klaxor\` with a sound to its window being viewable, and its"
echo "memory 3 s later while the sound plays; medians, memory in MB (10⁶ bytes)."
[ -n "$other" ] && echo "The other build is from \`$other\`; runs of the two were taken in turns."
echo
echo "| Build | Sound | Start-ups | Start to window | Worst | Memory runs | Resident set | Proportional set |"
echo "|---|---|---|---|---|---|---|---|"
for s in "${sounds[@]}"; do
    for b in "${builds[@]}"; do
        echo "| $(label "$b") | $(sound_label "$s") | $starts | $(med "${times[$b.$s]}") ms | $(printf '%s\n' ${times[$b.$s]} | worst) ms | $memruns | $(mb "$(med "${rss[$b.$s]}")") MB | $(mb "$(med "${pss[$b.$s]}")") MB |"
    done
done
echo
for s in "${sounds[@]}"; do
    for b in "${builds[@]}"; do
        echo "Start-ups of $(label "$b"), $(sound_label "$s"), in order: ${times[$b.$s]% } ms."
    done
done
