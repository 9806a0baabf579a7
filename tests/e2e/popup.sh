# The real popup, as the clock starts it: its window comes up on top with the
# message, the sound plays once, whole and not looped, while the window stays
# open, and OK ends the program. Without an argument it only says how to run it.
# With Snooze on, Alt+S hands the alarm to the clock, which stores it and
# fires it again; with no clock running the popup starts one; without its
# modules it still opens; sixty popups snoozed at once give sixty alarms.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop
e2e_start_sound

klaxor=$TKW_BIN_DIR/klaxor
sox -n -r 44100 -c 1 -b 16 "$E2E_TMP/tone 1.wav" synth 1.5 sine 660 fade 0.02 1.5 0.02

e2e_record_start "$E2E_TMP/recording.wav"
e2e_spawn "$klaxor" "Call home[vbCrLf]about the tickets¤$E2E_TMP/tone 1.wav"
popup=$!
wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "the popup window did not appear"
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || e2e_fail "the popup is not kept on top"
# Open for four seconds, long enough for a looped sound to show.
e2e_never 4 sh -c "! kill -0 $popup" || e2e_fail "the popup ended by itself"
e2e_record_stop

# Audible part of the recording: the 1.5 s tone once, neither looped over the
# four seconds the window stayed open nor cut short. A busy machine can leave
# the output short of sound for a moment, which stretches it: more so with
# the factor, but never to the 3 s of a tone played twice.
sox "$E2E_TMP/recording.wav" "$E2E_TMP/audible.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
audible=$(soxi -D "$E2E_TMP/audible.wav")
awk -v d="$audible" -v f="$E2E_SLOWDOWN" 'BEGIN { m = 0.3 * f; exit !(d >= 1.42 && d <= 1.5 + (m < 0.9 ? m : 0.9)) }' \
    || e2e_fail "expected about 1.5 s of sound, recorded $audible s"
echo "sound: $audible s"

xdotool windowactivate --sync "$wid" key Return
e2e_wait_for 5 sh -c "! kill -0 $popup" || e2e_fail "OK did not end the popup"

# No argument: a message box, and no alarm window.
e2e_spawn "$klaxor"
bare=$!
box=$(e2e_wait_window Klaxor 10) || e2e_fail "no message box without an argument"
xdotool search --name "^Tickwell Alarm !!!\$" >/dev/null 2>&1 && e2e_fail "an alarm window opened without an argument"
xdotool windowactivate --sync "$box" key Return
e2e_wait_for 5 sh -c "! kill -0 $bare" || e2e_fail "the program did not end after the message box"

# Snooze, from here on in UTC, so a due number is seconds / 86400 + 25569.
export TZ=UTC
prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
printf '[Options]\nSnooze=True\nSnoozeMinutes=1\n' >"$XDG_CONFIG_HOME/TKW.ini"
sep=$'\244'
due_of() { awk -F"$sep" -v m="$1" '$2 == m { printf "%d\n", ($1 - 25569) * 86400 + 0.5 }' "$prog/alarms.dat"; }
popups() { xdotool search --onlyvisible --name '^Tickwell Alarm !!!$' 2>/dev/null | wc -l; }
gone() { [ -z "$(due_of "$1")" ]; }

e2e_spawn "$prog/TKW"
clock=$!
e2e_wait_window Tickwell 15 >/dev/null || e2e_fail "the clock window did not appear"
e2e_spawn "$prog/klaxor" "Stretch your legs¤$E2E_TMP/tone 1.wav"
popup=$!
wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "the snooze popup did not appear"
pressed=$(date +%s)
xdotool windowactivate --sync "$wid" key alt+s
e2e_wait_for 10 sh -c "! kill -0 $popup" || e2e_fail "Snooze did not close the popup"
due=$(due_of "Stretch your legs")
[ -n "$due" ] && [ $((due - pressed)) -ge 59 ] && [ $((due - pressed)) -le $((60 + $(e2e_secs 2))) ] \
    || e2e_fail "the snoozed alarm is not in alarms.dat a minute on: $(cat "$prog/alarms.dat")"
back=$(e2e_wait_window "Tickwell Alarm !!!" 75) || e2e_fail "the snoozed alarm did not come back"
e2e_wait_for 5 gone "Stretch your legs" || e2e_fail "the alarm that came back is still in alarms.dat"
E2E_PIDS+=($(xdotool getwindowpid "$back"))
kill "${E2E_PIDS[-1]}"

# No clock: the popup starts it and hands the alarm over all the same.
printf '[Options]\nSnooze=True\nSnoozeMinutes=60\n' >"$XDG_CONFIG_HOME/TKW.ini"
kill $clock
e2e_wait_for 10 sh -c "! kill -0 $clock" || e2e_fail "the clock did not end"
e2e_spawn "$prog/klaxor" "Nobody minding the clock¤"
popup=$!
wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "the popup did not appear"
xdotool windowactivate --sync "$wid" key alt+s
e2e_wait_for 10 sh -c "! kill -0 $popup" || e2e_fail "Snooze without a clock did not close the popup"
clock=$(pgrep -f -x "$prog/TKW" || true)
[ -n "$clock" ] || e2e_fail "the popup did not start the clock"
E2E_PIDS+=($clock)
[ -n "$(due_of "Nobody minding the clock")" ] || e2e_fail "not in alarms.dat: $(cat "$prog/alarms.dat")"

# A program folder that has lost its modules: the popup still comes up, and
# Snooze, with no way to reach the clock, says so at once and leaves it open.
bare="$E2E_TMP/without modules"
e2e_program_folder "$bare"
rm -r "$bare/modules"
e2e_spawn "$bare/klaxor" "No modules here¤$E2E_TMP/tone 1.wav"
popup=$!
wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "the popup did not appear without its modules"
xdotool windowactivate --sync "$wid" key alt+s
e2e_never 2 sh -c "! kill -0 $popup" || e2e_fail "Snooze without the mailbox module closed the popup"
[ -z "$(due_of "No modules here")" ] || e2e_fail "an alarm was snoozed without the mailbox module"
xdotool windowactivate --sync "$wid" key Return
e2e_wait_for 5 sh -c "! kill -0 $popup" || e2e_fail "OK did not end the popup without its modules"

# Sixty at once: none lost, none doubled.
many=()
for i in $(seq 60); do
    "$prog/klaxor" "Many $i¤" &
    many+=($!)
    E2E_PIDS+=($!)
done
sixty() { [ "$(popups)" -ge 60 ]; }
e2e_wait_for 60 sixty || e2e_fail "only $(popups) of 60 popups appeared"
# One xdotool for all sixty, so the presses come close together; a key sent
# to a window that is not active would be a synthetic event, which Qt ignores.
presses=()
for w in $(xdotool search --onlyvisible --name '^Tickwell Alarm !!!$'); do
    presses+=(windowactivate --sync "$w" key alt+s)
done
started=$(date +%s%3N)
xdotool "${presses[@]}"
echo "sixty presses in $(($(date +%s%3N) - started)) ms"
for p in "${many[@]}"; do
    e2e_wait_for 20 sh -c "! kill -0 $p" || e2e_fail "$(popups) of the sixty popups are still open"
done
got=$(awk -F"$sep" '$2 ~ /^Many [0-9]+$/ { print $2 }' "$prog/alarms.dat" | sort -u | wc -l)
all=$(grep -c "${sep}Many " "$prog/alarms.dat")
[ "$got" = 60 ] && [ "$all" = 60 ] || e2e_fail "sixty snoozed, $got distinct and $all lines in alarms.dat"
echo PASS
