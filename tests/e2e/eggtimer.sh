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
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
CLOCK_TAB="33 13" EGG_TAB="226 13" SECONDS_LIST="191 74" SHARED_BUTTON="129 136"
shot() { import -window "$wid" "$E2E_TMP/$1.png"; }
viewable() { xwininfo -id "$wid" 2>/dev/null | grep -q IsViewable; }
# Ended programs stay as zombies until the harness reaps them.
running() { ps -o stat= -p "$tkw_pid" | grep -qv Z; }
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }
# The drop-down list of a box is a window of its own.
list_open() { [ "$(xdotool search --onlyvisible --class '^TKW$' 2>/dev/null | wc -l)" -gt 1 ]; }
button_image() { shot button && convert "$E2E_TMP/button.png" -crop 120x28+69+122 +repage rgb:- | md5sum; }

# Onset times (ms) of the beeps in a recording: where the level rises above
# a tenth of full scale after at least 50 ms of quiet. A beep lasts 150 ms; a
# busy machine can leave the output without sound inside one, and what
# follows within 200 ms of its onset is the same beep going on. (A second
# beep in a cycle would come 250 ms after the first.)
onsets() {
    sox "$1" -t dat - | awk '
        BEGIN { onset = -1000 }
        /^;/ { next }
        { t = $1 * 1000; v = $2 < 0 ? -$2 : $2
          if (v > 0.1) { if (t - last > 50 && t - onset > 200) { printf "%d ", t; onset = t }; last = t } }'
}

click $EGG_TAB
e2e_wait_for 5 e2e_tab_is "$wid" 3 || e2e_fail "the egg timer tab did not open"
click $SECONDS_LIST
e2e_wait_for 5 list_open || e2e_fail "the seconds list did not open"
# Five seconds, times the factor: on a busy machine the steps up to the
# minimize below can take three, and a countdown that ran out before them
# would find the window not yet minimized. One digit, typed as one key.
countdown=$(e2e_secs 5)
[ "$countdown" -le 9 ] || countdown=9
xdotool key "$countdown" Return
e2e_wait_for 5 eval '! list_open' || e2e_fail "the seconds list did not close"
click $SHARED_BUTTON # Start: rings in the countdown's seconds, less a part of one
click $CLOCK_TAB
e2e_wait_for 5 e2e_tab_is "$wid" 0 || e2e_fail "the clock tab did not open"
xdotool windowminimize "$wid"
e2e_wait_for 2 sh -c "! xwininfo -id $wid | grep -q IsViewable" || e2e_fail "the window did not minimize"

e2e_record_start "$E2E_TMP/ringing.wav"
e2e_wait_for 6 viewable || e2e_fail "the window did not come back when the egg timer rang"
e2e_wait_for 2 sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" \
    || e2e_fail "the ringing window is not the active one"
e2e_wait_for 5 e2e_tab_is "$wid" 3 || e2e_fail "the egg timer tab is not the selected one"
[ "$(xdotool getwindowname "$wid")" = Tickwell ] || e2e_fail "title: $(xdotool getwindowname "$wid")"

# The close box of the frame is refused while it rings.
read -r x y < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width/ {w = $NF} END {print x + w - 10, y - 10}')
xdotool mousemove "$x" "$y" click 1
# Four seconds of ringing: eight beeps, and time enough for the close to take.
e2e_never 4 eval '! { running && viewable; }' || e2e_fail "the window closed while the egg timer rang"
e2e_record_stop

beeps=$(onsets "$E2E_TMP/ringing.wav")
echo "beeps at: $beeps"
# What a listener hears: a beep every half second, none missing, none extra.
# A busy machine makes a cycle late (and a beep's way to the sound output
# uneven), so a gap may grow by 200 ms times the factor and shrink by 150 ms
# times it (the next step catching up); but never so far that a missing beep
# (a gap of two cycles, 850 ms or more with the output's 150 ms of
# play-ahead) or a second beep inside a cycle (250 ms) would pass. Lateness
# spread over many gaps moves their mean less, so the mean says whether the
# rate itself is right.
echo "$beeps" | awk -v f="$E2E_SLOWDOWN" '{
        if (NF < 6) { print "only " NF " beeps"; exit 1 }
        lo = 500 - (150 * f < 200 ? 150 * f : 200); hi = 500 + (200 * f < 300 ? 200 * f : 300)
        for (i = 2; i <= NF; i++) { gap = $i - $(i - 1)
            if (gap < lo || gap > hi) { print "a gap of " gap " ms, not " lo " to " hi; exit 1 } }
        mean = ($NF - $1) / (NF - 1); top = 500 + (50 * f < 100 ? 50 * f : 100)
        if (mean < 475 || mean > top) { print "a beep every " mean " ms, not 475 to " top; exit 1 } }' \
    || e2e_fail "not one beep every half second: $beeps"

ringing_button=$(button_image)
click $SHARED_BUTTON # the silence button
# Taken once "Start" is back in its place.
e2e_wait_for 5 eval '[ "$(button_image)" != "$ringing_button" ]' || e2e_fail "the silence button did not change"
e2e_record_start "$E2E_TMP/silenced.wav"
e2e_wait_for 5 e2e_recorded_past $((E2E_RECORD_R0 + 1500)) || e2e_fail "the recording stalled"
e2e_record_stop
[ -z "$(onsets "$E2E_TMP/silenced.wav")" ] || e2e_fail "still beeping after Stop: $(onsets "$E2E_TMP/silenced.wav")"

# Silenced, the close box ends the program.
xdotool mousemove "$x" "$y" click 1
e2e_wait_for 5 sh -c "! ps -o stat= -p $tkw_pid | grep -qv Z" || e2e_fail "the clock did not end after the ringing"
echo "PASS"
