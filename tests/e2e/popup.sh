# The real popup, as the clock starts it: its window comes up on top with the
# message, the sound plays once, whole and not looped, while the window stays
# open, and OK ends the program. Without an argument it only says how to run it.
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
# four seconds the window stayed open nor cut short.
sox "$E2E_TMP/recording.wav" "$E2E_TMP/audible.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
audible=$(soxi -D "$E2E_TMP/audible.wav")
awk -v d="$audible" 'BEGIN { exit !(d >= 1.42 && d <= 1.8) }' \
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
echo PASS
