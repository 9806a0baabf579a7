# The real clock on a real desktop: held Up arrow key at start gives the
# collapsed window (asked of the X server's key map); the Options dialog
# hides the main window while open, opens over its corner, and its OK
# stores the options, writes the log-on entries for the program as it is
# named and placed, and puts the main window on top. The window starts
# centred, frame and all; collapsed by its button it can be expanded again
# from below "Quit" without covering "Quit".
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"

height_of() { xwininfo -id "$1" | awk '/^  Height:/ {print $2}'; }
# Whole outputs are taken first: grep -q ending early would fail the pipe.
mapped() { [ "$(xwininfo -id "$1" 2>/dev/null | awk '/Map State/ {print $3}')" = IsViewable ]; }
above() { case "$(xprop -id "$1" _NET_WM_STATE)" in *_NET_WM_STATE_ABOVE*) return 0 ;; *) return 1 ;; esac; }
# The outer top-left corner: the client's place less the frame the window manager drew.
corner() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
    xwininfo -id "$1" | awk -v e="${extents#*= }" '
        /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        END {split(e, f, ", *"); print x - f[1] "," y - f[3]}'
}
stop_clock() {
    kill "$1"
    wait "$1" 2>/dev/null || true
    e2e_wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Tickwell\$"' || e2e_fail "the clock did not end"
}

# 1. Up arrow held while the clock starts.
xdotool keydown Up
e2e_spawn "$prog/TKW"
pid=$!
win=$(e2e_wait_window Tickwell 15) || { xdotool keyup Up; e2e_fail "the clock window did not appear"; }
is_height() { [ "$(height_of "$1")" = "$2" ]; }
e2e_wait_for 5 is_height "$win" 214 || { xdotool keyup Up; e2e_fail "started with Up held: height $(height_of "$win"), want 214"; }
xdotool keyup Up
# Collapsed for the run: no expand button under "Quit".
xdotool mousemove --window "$win" 248 208 click 1
e2e_never 0.5 eval '! is_height "$win" 214' || e2e_fail "started with Up held, the window expanded"
stop_clock "$pid"

# 2. Without it, the full window.
e2e_spawn "$prog/TKW"
pid=$!
win=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock window did not appear"
e2e_wait_for 5 is_height "$win" 322 || e2e_fail "started normally: height $(height_of "$win"), want 322"
above "$win" && e2e_fail "on top before the option was set"
# Centred as a whole, frame included, on the 1024 by 768 screen.
e2e_wait_for 5 sh -c "xprop -id $win _NET_FRAME_EXTENTS | grep -q =" || e2e_fail "the clock was not framed"
centre=$(xwininfo -id "$win" | awk -v e="$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')" '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /^  Width:/ {w=$2} /^  Height:/ {h=$2}
    END {split(e, f, ", *"); print int((2 * (x - f[1]) + w + f[1] + f[2] - 1) / 2) "," int((2 * (y - f[3]) + h + f[3] + f[4] - 1) / 2)}')
[ "$centre" = 511,383 ] || e2e_fail "the whole window is centred at $centre, not at 511,383"

# 3. Options: tick "Always On Top" and "Run at Windows Startup" with the keyboard.
framed() { case "$(xprop -id "$1" _NET_FRAME_EXTENTS)" in *=*) return 0 ;; *) return 1 ;; esac; }
# Clicks the row's button at x and checks that the window titled so opens
# over the main window's corner while the main window is hidden; sets dlg
# and main_corner.
open_over_main() {
    local x=$1 title=$2
    e2e_wait_for 5 framed "$win" || e2e_fail "the window manager did not frame the clock"
    main_corner=$(corner "$win")
    xdotool mousemove --window "$win" "$x" 190 click 1
    dlg=$(e2e_wait_window "$title" 10) || e2e_fail "\"$title\" did not open"
    e2e_wait_for 5 framed "$dlg" || e2e_fail "the window manager did not frame \"$title\""
    e2e_wait_for 5 eval '! mapped "$win"' || e2e_fail "main window visible while \"$title\" is open"
    [ "$(corner "$dlg")" = "$main_corner" ] || e2e_fail "\"$title\" at $(corner "$dlg"), main window at $main_corner"
    xdotool windowactivate --sync "$dlg" 2>/dev/null || true
}
open_over_main 30 "Tickwell Options"
xdotool key space Tab space Return # Run at Windows Startup, then Always On Top, then OK
e2e_wait_for 5 eval '! mapped "$dlg"' || e2e_fail "OK did not close the dialog"
# Qt makes a new X window when one comes back with a changed on-top hint.
win=$(e2e_wait_window Tickwell 5) || e2e_fail "main window not back after the dialog"
e2e_wait_for 5 above "$win" || e2e_fail "main window not on top after ticking Always On Top"

# About opens over the same corner and gives the window back on top.
open_over_main 162 "About Tickwell"
xdotool key Return
win=$(e2e_wait_window Tickwell 5) || e2e_fail "main window not back after About"
e2e_wait_for 5 above "$win" || e2e_fail "main window not on top after About"

ini="$XDG_CONFIG_HOME/TKW.ini"
grep -qx 'AlwaysOnTop=True' "$ini" || e2e_fail "AlwaysOnTop not stored: $(cat "$ini")"
grep -qx 'StartWithWindows=True' "$ini" || e2e_fail "StartWithWindows not stored: $(cat "$ini")"
grep -qx 'EggLimit=True' "$ini" || e2e_fail "EggLimit not stored: $(cat "$ini")"
grep -qx '24HrAlarm=False' "$ini" || e2e_fail "24HrAlarm not stored: $(cat "$ini")"
user_exec=$(grep '^Exec=' "$XDG_CONFIG_HOME/autostart/Tickwell.desktop")
[ "$user_exec" = "Exec=\"$prog/TKW\"" ] || e2e_fail "per-user entry: $user_exec"
machine_exec=$(grep '^Exec=' "$XDG_CONFIG_DIRS/autostart/TKW.desktop")
[ "$machine_exec" = "Exec=\"$prog/TKW\"" ] || e2e_fail "machine-wide entry: $machine_exec"
stop_clock "$pid"

# 4. The same program renamed: the next OK names it; the old machine-wide entry stays.
mv "$prog/TKW" "$prog/Clock"
e2e_spawn "$prog/Clock"
pid=$!
win=$(e2e_wait_window Tickwell 15) || e2e_fail "the renamed clock did not start"
e2e_wait_for 5 above "$win" || e2e_fail "the stored Always On Top was not honoured at start"
# Moved, the main window takes the dialog with it.
e2e_wait_for 5 framed "$win" || e2e_fail "the window manager did not frame the clock"
xdotool windowmove --sync "$win" 120 80
e2e_wait_for 5 eval '[ "$(corner "$win")" != "$main_corner" ]' || e2e_fail "the clock could not be moved"
e2e_wait_stable 5 corner "$win" || e2e_fail "the clock did not come to rest"
main_corner=$(corner "$win")
xdotool mousemove --window "$win" 30 190 click 1
dlg=$(e2e_wait_window "Tickwell Options" 10) || e2e_fail "the Options dialog did not open"
e2e_wait_for 5 framed "$dlg" || e2e_fail "the window manager did not frame the dialog"
[ "$(corner "$dlg")" = "$main_corner" ] || e2e_fail "moved: dialog at $(corner "$dlg"), main window at $main_corner"
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
xdotool key Return
win=$(e2e_wait_window Tickwell 5) || e2e_fail "main window not back after the dialog"
e2e_wait_for 5 above "$win" || e2e_fail "main window not on top again after the dialog"
user_exec=$(grep '^Exec=' "$XDG_CONFIG_HOME/autostart/Tickwell.desktop")
[ "$user_exec" = "Exec=\"$prog/Clock\"" ] || e2e_fail "per-user entry after renaming: $user_exec"
[ -f "$XDG_CONFIG_DIRS/autostart/Clock.desktop" ] || e2e_fail "no machine-wide entry for the new name"
[ -f "$XDG_CONFIG_DIRS/autostart/TKW.desktop" ] || e2e_fail "the old machine-wide entry went away"
stop_clock "$pid"

# 5. Collapsed by its button, the window has the expand button below "Quit",
#    clear of it: the corner of "Quit" quits.
printf '[Options]\n' >"$ini"
e2e_spawn "$prog/Clock"
pid=$!
win=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock did not start"
collapse() {
    xdotool mousemove --window "$win" 248 307 click 1
    e2e_wait_for 0.5 is_height "$win" 214
}
# The collapse button arms on its fifteenth second: until then a click does nothing.
e2e_wait_for 20 collapse || e2e_fail "not collapsed within 20 s: $(height_of "$win")"
xdotool mousemove --window "$win" 248 208 click 1
e2e_wait_for 3 is_height "$win" 322 || e2e_fail "the expand button did not expand"
collapse || e2e_wait_for 3 is_height "$win" 214 || e2e_fail "not collapsed again: $(height_of "$win")"
xdotool mousemove --window "$win" 253 201 click 1 # the bottom right corner of "Quit"
e2e_wait_for 5 eval '! mapped "$win"' || e2e_fail "a click on the corner of \"Quit\" did not quit ($(height_of "$win"))"
# Started as soon as the window has gone, the clock finds no running copy.
e2e_spawn "$prog/Clock"
next=$!
e2e_wait_for 5 eval '! kill -0 $pid 2>/dev/null' || e2e_fail "the clock lingered after \"Quit\""
e2e_wait_window Tickwell 15 >/dev/null || e2e_fail "a start just after \"Quit\" found the old copy still running"
stop_clock "$next"
echo "PASS"
