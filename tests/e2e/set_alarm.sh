# A user sets an alarm a few seconds ahead through the real Set Alarm dialog,
# with the mouse and the keyboard, and the clock starts the popup program for
# it at its second, with the message typed on two lines.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
rm -f "$prog/alarms.dat" "$prog/run.log"
e2e_stub_popup "$prog"

# The 24-hour time picker takes the time as six typed digits.
printf '[Options]\n24HrAlarm=True\n' >"$XDG_CONFIG_HOME/TKW.ini"

# The alarm is set for today: keep clear of midnight.
today=$(date +%F)
secs_to_midnight=$(($(date -d 'tomorrow 00:00' +%s) - $(date +%s)))
[ "$secs_to_midnight" -ge 60 ] || e2e_wait_for 62 eval '[ "$(date +%F)" != "$today" ]'

e2e_spawn "$prog/TKW"
main=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock window did not appear"
position() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }
main_pos=$(position "$main")

# The Alarms tab, then "Set New Alarm" (positions from the window's layout).
xdotool mousemove --window "$main" 98 13 click 1
e2e_wait_for 5 e2e_tab_is "$main" 1 || e2e_fail "the Alarms tab did not open"
xdotool mousemove --window "$main" 76 152 click 1
dialog=$(e2e_wait_window "Set Alarm" 10) || e2e_fail "the Set Alarm dialog did not open"

# While it is open the main window is hidden, and the dialog stands where the
# main window stood, with a taskbar entry of its own.
xdotool search --onlyvisible --name '^Tickwell$' >/dev/null 2>&1 \
    && e2e_fail "the main window stayed visible while the dialog was open"
# The window manager frames the new window a moment after it appears.
e2e_wait_for 5 eval '[ "$(position "$dialog")" = "$main_pos" ]' || e2e_fail "dialog at $(position "$dialog"), main window was at $main_pos"
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -q 'not found' \
    || e2e_fail "the dialog belongs to another window and may get no taskbar entry"
xprop -id "$dialog" _NET_WM_STATE | grep -q SKIP_TASKBAR && e2e_fail "the dialog skips the taskbar"

# Focus starts on the date; Tab goes to the time, then the message, then Set.
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
due_epoch=$(($(date +%s) + $(e2e_secs 8)))
due_hms=$(date -d "@$due_epoch" +%H%M%S)
xdotool key --delay 30 Tab
xdotool type --delay 30 "$due_hms"
xdotool key --delay 30 Tab
xdotool type --delay 30 "Tea is ready"
xdotool key --delay 30 Return
xdotool type --delay 30 "now"
xdotool key --delay 30 Tab space

e2e_wait_for 5 sh -c "! xdotool search --onlyvisible --name '^Set Alarm\$'" \
    || e2e_fail "the dialog did not close after Set (was the time refused?)"
e2e_wait_window Tickwell 5 >/dev/null || e2e_fail "the main window did not come back"

sep=$'\244'
grep -q "${sep}Tea is ready\[vbCrLf\]now${sep}$prog/SPKGLISS.WAV"$'\r'"\$" "$prog/alarms.dat" \
    || e2e_fail "alarms.dat does not hold the alarm: $(od -c "$prog/alarms.dat" | head)"
[ "$(grep -c 'ARCmdSetAlarm_Click Sub' "$prog/run.log")" -eq 2 ] \
    || e2e_fail "run.log should hold two lines: $(cat "$prog/run.log")"

e2e_wait_for 20 test -s "$prog/starts" || e2e_fail "the popup program was not started"
e2e_wait_for 5 sh -c "[ ! -s '$prog/alarms.dat' ]" || e2e_fail "the fired alarm stayed in alarms.dat"
e2e_never 1.5 sh -c "[ \$(wc -l <'$prog/starts') -gt 1 ]" || e2e_fail "more than one start: $(cat "$prog/starts")"
read -r started count argument <"$prog/starts"
[ "$count $argument" = "1 Tea is ready[vbCrLf]now¤$prog/SPKGLISS.WAV$(date -u -d "@$due_epoch" +¤due=%Y-%m-%dT%H:%M:%SZ)" ] \
    || e2e_fail "the popup was started with: $count $argument"
[ "$started" -ge "$due_epoch" ] || e2e_fail "started at $started, before its second $due_epoch"
[ "$started" -le $((due_epoch + $(e2e_secs 2))) ] || e2e_fail "started at $started, late for its second $due_epoch"
echo "PASS"
