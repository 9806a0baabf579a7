# The real clock in an Arabic locale, whose decimal separator is "٫": an alarm
# due a few seconds after a save fires at its second, and the future alarms
# stay in alarms.dat, written with "." in Windows-1252, across a restart and
# another save. Lines an older clock wrote with "٫" are read in this locale.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
rm -f "$prog/alarms.dat" "$prog/alarms.dat.bak"
e2e_stub_popup "$prog"

# The serial number of a moment (epoch seconds) in local wall-clock time,
# with the given decimal separator.
serial() {
    local day days secs
    day=$(date -d "@$1" +%Y-%m-%d)
    days=$((($(date -ud "$day" +%s) - $(date -ud 1899-12-30 +%s)) / 86400))
    secs=$((10#$(date -d "@$1" +%H) * 3600 + 10#$(date -d "@$1" +%M) * 60 + 10#$(date -d "@$1" +%S)))
    LC_ALL=C awk -v d="$days" -v s="$secs" 'BEGIN { printf "%.10f", d + s / 86400 }' | sed "s/\./$2/"
}

# Keep clear of midnight: the serial numbers are built from today's date.
today=$(date +%F)
secs_to_midnight=$(($(date -d 'tomorrow 00:00' +%s) - $(date +%s)))
[ "$secs_to_midnight" -ge 60 ] || e2e_wait_for 62 eval '[ "$(date +%F)" != "$today" ]'

w1252=$'\244'
future=""
for i in 1 2 3 4 5 6 7 8; do
    future+="$((73050 + i)).5${w1252}Future $i${w1252}/sounds/f$i.wav"$'\r\n'
done
# As an older clock left the file in this locale: UTF-8, "٫" in the due
# numbers. The first alarm is overdue and fires at once, which saves.
soon=$(($(date +%s) + $(e2e_secs 8)))
{
    printf '%s¤Overdue¤/sounds/a.wav\r\n' "$(serial $(($(date +%s) - 60)) ٫)"
    printf '%s¤Soon¤/sounds/b.wav\r\n' "$(serial "$soon" .)"
    printf '%s' "$future" | iconv -f WINDOWS-1252 -t UTF-8
} >"$prog/alarms.dat"

start_clock() {
    e2e_spawn env LANG=ar_EG.UTF-8 LC_ALL=ar_EG.UTF-8 "$prog/TKW"
    CLOCK=$!
    e2e_wait_window Tickwell 15 >/dev/null || e2e_fail "the clock window did not appear"
}

# The file holds exactly the eight future alarms, byte for byte as a
# Windows-1252 reader with "." expects them, and no line was set aside.
check_file() {
    [ "$(cat "$prog/alarms.dat")" = "$(printf '%s' "$future")" ] \
        || e2e_fail "$1: alarms.dat is not the eight future alarms: $(od -c "$prog/alarms.dat" | head -20)"
    [ ! -e "$prog/alarms.dat.bak" ] || e2e_fail "$1: lines were set aside: $(cat "$prog/alarms.dat.bak")"
}

# Waits for the popup starts to number $1 and checks the last one.
check_start() {
    local n=$1 due=$2 want=$3 started count argument
    e2e_wait_for 20 sh -c "[ \$(wc -l <'$prog/starts' 2>/dev/null || echo 0) -ge $n ]" \
        || e2e_fail "expected $n popup starts, got: $(cat "$prog/starts" 2>/dev/null)"
    read -r started count argument < <(sed -n "${n}p" "$prog/starts")
    # The due moment the clock appends is checked where the test knows it.
    [ "$count ${argument%¤due=*}" = "1 $want" ] || e2e_fail "start $n was: $count $argument"
    [ -z "$due" ] || [ "${argument##*¤due=}" = "$(date -u -d "@$due" +%Y-%m-%dT%H:%M:%SZ)" ] \
        || e2e_fail "start $n carries another due moment: $argument"
    [ -n "$due" ] || return 0
    [ "$started" -ge "$due" ] || e2e_fail "start $n at $started, before its second $due"
    [ "$started" -le $((due + $(e2e_secs 2))) ] || e2e_fail "start $n at $started, late for its second $due"
}

start_clock
check_start 1 "" "Overdue¤/sounds/a.wav"
# Saved and read back in this locale: the next alarm is still there and fires.
check_start 2 "$soon" "Soon¤/sounds/b.wav"
e2e_wait_for 5 sh -c "[ \$(grep -c . '$prog/alarms.dat') -eq 8 ]" || true
check_file "after two saves"

# A restart, and one more alarm as an older clock wrote it; it fires, which saves again.
kill "$CLOCK"
wait "$CLOCK" 2>/dev/null || true
later=$(($(date +%s) + $(e2e_secs 6)))
{
    printf '%s' "$future" | iconv -f WINDOWS-1252 -t UTF-8
    printf '%s¤Later¤/sounds/c.wav\r\n' "$(serial "$later" ٫)"
} >"$prog/alarms.dat"
start_clock
check_start 3 "$later" "Later¤/sounds/c.wav"
e2e_wait_for 5 sh -c "[ \$(grep -c . '$prog/alarms.dat') -eq 8 ]" || true
check_file "after a restart and another save"
[ "$(wc -l <"$prog/starts")" -eq 3 ] || e2e_fail "more starts than alarms: $(cat "$prog/starts")"
echo "PASS"
