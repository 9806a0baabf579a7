# The real clock counts a short egg timer down while minimized on another
# tab; at zero its window comes back to the front on the egg timer, refuses
# to close, and the sound output carries one beep about every half second
# until "Stop" silences it.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop
e2e_start_sound
# Silence played throughout keeps the sink running, so the recording's time
# runs with the clock before the first beep too.
e2e_spawn sh -c 'exec pacat --raw --format=s16le --rate=44100 --channels=1 </dev/zero'

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
e2e_spawn "$prog/TKW"
tkw_pid=${E2E_PIDS[-1]}
wid=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock window did not appear"

# Points inside the window, in pixels from its top left corner.
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.3; }
CLOCK_TAB="33 13" EGG_TAB="226 13" SECONDS_LIST="191 74" SHARED_BUTTON="129 136"
viewable() { xwininfo -id "$wid" 2>/dev/null | grep -q IsViewable; }
# Ended programs stay as zombies until the harness reaps them.
running() { ps -o stat= -p "$tkw_pid" | grep -qv Z; }
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }

# Onset times (ms) of the beeps in a recording: where the level rises above
# a tenth of full scale after at least 50 ms of quiet.
onsets() {
    sox "$1" -t dat - | awk '
        /^;/ { next }
        { t = $1 * 1000; v = $2 < 0 ? -$2 : $2
          if (v > 0.1) { if (t - last > 50) printf "%d ", t; last = t } }'
}

click $EGG_TAB
click $SECONDS_LIST
xdotool key 3 Return
sleep 0.3
click $SHARED_BUTTON # Start: rings two to three seconds from now
click $CLOCK_TAB
xdotool windowminimize "$wid"
e2e_wait_for 2 sh -c "! xwininfo -id $wid | grep -q IsViewable" || e2e_fail "the window did not minimize"

e2e_record_start "$E2E_TMP/ringing.wav"
e2e_wait_for 6 viewable || e2e_fail "the window did not come back when the egg timer rang"
e2e_wait_for 2 sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" \
    || e2e_fail "the ringing window is not the active one"
sleep 0.4
import -window "$wid" "$E2E_TMP/ringing.png"
[ "$(pixel "$E2E_TMP/ringing.png" 200 5)" != "$(pixel "$E2E_TMP/ringing.png" 10 5)" ] \
    || e2e_fail "the egg timer tab is not the selected one"
[ "$(xdotool getwindowname "$wid")" = Tickwell ] || e2e_fail "title: $(xdotool getwindowname "$wid")"

# The close box of the frame is refused while it rings.
read -r x y < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width/ {w = $NF} END {print x + w - 10, y - 10}')
xdotool mousemove "$x" "$y" click 1
sleep 4
running && viewable || e2e_fail "the window closed while the egg timer rang"
e2e_record_stop

beeps=$(onsets "$E2E_TMP/ringing.wav")
echo "beeps at: $beeps"
echo "$beeps" | awk '{
        if (NF < 6) { print "only " NF " beeps"; exit 1 }
        for (i = 2; i <= NF; i++) { gap = $i - $(i - 1)
            if (gap < 400 || gap > 600) { print "a gap of " gap " ms"; exit 1 } } }' \
    || e2e_fail "not one beep every half second: $beeps"

click $SHARED_BUTTON # the silence button
sleep 0.7
e2e_record_start "$E2E_TMP/silenced.wav"
sleep 1.5
e2e_record_stop
[ -z "$(onsets "$E2E_TMP/silenced.wav")" ] || e2e_fail "still beeping after Stop: $(onsets "$E2E_TMP/silenced.wav")"

# Silenced, the close box ends the program.
xdotool mousemove "$x" "$y" click 1
e2e_wait_for 5 sh -c "! ps -o stat= -p $tkw_pid | grep -qv Z" || e2e_fail "the clock did not end after the ringing"
echo "PASS"
