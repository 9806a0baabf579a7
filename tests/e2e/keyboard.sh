# The real clock used with the keyboard alone, never the mouse: an alarm is
# set through the Set Alarm dialog, edited, turned off (its moment passes with
# no popup) and on again, every tab is reached with the keys a tab
# bar has (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp, the arrows, Home
# and End), and the stopwatch is started, stopped and cleared.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
rm -f "$prog/alarms.dat"
# The alarm falls due a minute later, when it is off: a start is only recorded,
# so no popup can take the keyboard away.
printf '#!/bin/sh\necho "$1" >>"$(dirname "$0")/starts"\n' >"$prog/klaxor"
chmod +x "$prog/klaxor"

e2e_spawn "$prog/TKW"
wid=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock window did not appear"
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
xdotool windowactivate --sync "$wid" 2>/dev/null || true
e2e_wait_for 5 active "$wid" || e2e_fail "the clock did not take the keyboard"

# Keys reach the active window in order; each check below waits for what they do.
key() { xdotool key --delay 60 "$@"; }
shot() { import -window "$wid" "$E2E_TMP/$1.png"; }
pixel() { convert "$E2E_TMP/$1.png" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }
# The stopwatch reading, cut out of a screenshot.
reading() { shot "$1" && convert "$E2E_TMP/$1.png" -crop 249x37+8+44 +repage "$E2E_TMP/$1-reading.png"; }
same() { [ "$(compare -metric AE "$E2E_TMP/$1-reading.png" "$E2E_TMP/$2-reading.png" null: 2>&1)" = 0 ]; }

# A point near the top left of each tab, clear of its caption and of the focus frame.
TAB_X=(8 72 136 200)
shot start
SELECTED=$(pixel start "${TAB_X[0]}" 3)
[ "$SELECTED" != "$(pixel start "${TAB_X[1]}" 3)" ] || e2e_fail "cannot tell the selected tab from the others"
selected_tab() {
    local i
    shot tabs
    for i in 0 1 2 3; do
        [ "$(pixel tabs "${TAB_X[i]}" 3)" = "$SELECTED" ] && printf '%s ' "$i"
    done
    return 0
}
tab_is() { [ "$(selected_tab)" = "$1 " ]; }
expect_tab() {
    e2e_wait_for 5 tab_is "$1" || e2e_fail "after $2: selected tab(s) '$(selected_tab)', expected $1"
}

# Set an alarm: Alarms tab, Tab to the list, Tab to "Set New Alarm", Space;
# in the dialog Tab past the date and time to the message, then Tab to "Set".
key ctrl+Tab
expect_tab 1 ctrl+Tab
key Tab Tab space
dialog=$(e2e_wait_window "Set Alarm" 10) || e2e_fail "Space on Set New Alarm did not open the dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
e2e_wait_for 5 active "$dialog" || e2e_fail "the dialog did not take the keyboard"
key Tab Tab
xdotool type --delay 40 "Typed with keys only"
key Tab space
e2e_wait_for 5 sh -c "! xdotool search --onlyvisible --name '^Set Alarm\$'" || e2e_fail "the dialog did not close after Set"
e2e_wait_window Tickwell 5 >/dev/null || e2e_fail "the main window did not come back"
grep -q $'\244Typed with keys only\244' "$prog/alarms.dat" || e2e_fail "alarms.dat: $(cat "$prog/alarms.dat" 2>&1)"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
e2e_wait_for 5 active "$wid" || e2e_fail "the clock did not take the keyboard back"

# Edit it: Shift+Tab from "Set New Alarm" to the list, Return opens Edit
# Alarm; Tab past the date and time to the message, a word more, Tab to Set.
in_edit_alarm() { # what opened it, what to do in the dialog
    local dialog
    dialog=$(e2e_wait_window "Edit Alarm" 10) || e2e_fail "$1 did not open Edit Alarm"
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    e2e_wait_for 5 active "$dialog" || e2e_fail "Edit Alarm did not take the keyboard"
    eval "$2"
    e2e_wait_for 5 sh -c "! xdotool search --onlyvisible --name '^Edit Alarm\$'" || e2e_fail "Edit Alarm did not close after Set"
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
    e2e_wait_for 5 active "$wid" || e2e_fail "the clock did not take the keyboard back"
}
set_at=$(date +%s)
key shift+Tab Return
in_edit_alarm Return 'key Tab Tab && xdotool type --delay 40 " again" && key Tab space'
[ "$(grep -c . "$prog/alarms.dat")" = 1 ] && grep -q $'\244Typed with keys only again\244' "$prog/alarms.dat" \
    || e2e_fail "not edited in place: $(cat "$prog/alarms.dat")"
# Off from the line's menu (Shift+F10, O); its moment passes with no popup.
menu() { key shift+F10 && sleep 0.5 && key "$1"; }
menu o
e2e_wait_for 5 grep -q $'\244off\r$' "$prog/alarms.dat" || e2e_fail "Turn Off did not mark it off: $(cat "$prog/alarms.dat")"
e2e_never $((set_at + 63 - $(date +%s))) test -s "$prog/starts" || e2e_fail "an alarm that is off went off"
# On again: its moment has passed, so Edit Alarm offers a new one, the same
# time on the next day, which Set takes.
menu o
in_edit_alarm "Turn On" 'key Tab Tab Tab space'
now=$(awk -v s="$(date +%s)" -v z="$(date +%z)" 'BEGIN { printf "%.6f", (s + (z < 0 ? -1 : 1) * (substr(z, 2, 2) * 3600 + substr(z, 4, 2) * 60)) / 86400 + 25569 }')
LC_ALL=C awk -F $'\244' -v now="$now" '{ gsub(/,/, ".", $1); ok = NR == 1 && NF == 3 && $1 > now } END { exit !ok }' "$prog/alarms.dat" \
    || e2e_fail "Turn On did not bring it back for a moment to come (now $now): $(cat "$prog/alarms.dat")"
[ ! -s "$prog/starts" ] || e2e_fail "a popup was started: $(cat "$prog/starts")"

# The stopwatch: the focus left with the hidden panel and is on the tab; Tab reaches "Go".
key ctrl+Tab
expect_tab 2 "ctrl+Tab to the Stopwatch"
reading cleared
key Tab space
e2e_wait_for 5 eval 'reading running && ! same cleared running' || e2e_fail "the stopwatch did not run"
key space # Stop
# Stopped once two readings a fifth of a second apart agree, then it stays put.
e2e_wait_for 5 eval 'reading stopped && sleep 0.2 && reading still && same stopped still' \
    || e2e_fail "the stopwatch did not stop"
e2e_never 0.5 eval 'reading still && ! same stopped still' || e2e_fail "the stopwatch went on after Stop"
key space # Clear
e2e_wait_for 5 eval 'reading again && same cleared again' || e2e_fail "Clear did not bring back 00:00.0"

# The other keys of a tab bar, one after the other.
while read -r keys tab; do
    key "$keys"
    expect_tab "$tab" "$keys"
done <<'KEYS'
ctrl+Tab 3
ctrl+Tab 0
ctrl+shift+Tab 3
ctrl+Prior 2
ctrl+Next 3
Left 2
Home 0
Right 1
End 3
KEYS
echo "PASS"
