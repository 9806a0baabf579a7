# Starting the real clock a second time opens no second window: the second
# copy wakes the first (normal, minimized, in the tray or minimized for want of
# a tray) and ends within a second, also when it reaches nothing. Two copies
# started together leave exactly one window, also over the lock of a killed
# copy. A copy in another program folder is never the one woken, and without
# XDG_RUNTIME_DIR the copies still meet, also where another user made
# <tmp>/runtime-<user> first. As root, another user's copy cannot wake this
# user's clock. After a
# close to the taskbar every dialog gives the window back normal, and a window
# kept on top stays on top through every trip to the tray or the taskbar.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
tkw="$prog/TKW"
netclose=$E2E_TMP/netclose
cc -O2 -o "$netclose" "$(dirname "$TKW_E2E_LIB")/tools/netclose.c" -lX11
ini=$XDG_CONFIG_HOME/Tickwell.ini

now_ms() { date +%s%3N; }
hex() { printf '0x%x' "$1"; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
top_client() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'; }
# Managed windows of the clock, mapped or minimized.
tkw_clients() {
    local w
    for w in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,/ /g'); do
        xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"TKW"' && echo "$w"
    done
    return 0
}
# The icon: a small window of the clock's, embedded in the tray.
one_alive() {
    local p n=0
    for p in "$@"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done
    [ $n -eq 1 ]
}
no_tkw_clients() { [ -z "$(tkw_clients)" ]; }
is_top() { [ "$(top_client)" = "$1" ]; }
is_active() { [ "$(active_window)" = "$1" ]; }
tray_icons() {
    local w size
    for w in $(xdotool search --onlyvisible --class '^TKW$' 2>/dev/null); do
        size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
        [ "${size%x*}" -le 64 ] && [ "${size#*x}" -le 64 ] && echo "$w"
    done
    return 0
}
has_tray_icon() { [ -n "$(tray_icons)" ]; }
# Where the icon is, once embedded and shown.
icon_place() {
    local icon
    icon=$(tray_icons | head -1)
    [ -n "$icon" ] && xwininfo -id "$icon" | awk '/Absolute upper-left/ {printf "%s ", $4} /Map State/ {print $3}' | grep IsViewable
}
no_tray_icon() { [ -z "$(tray_icons)" ]; }
is_iconic() { [ "$(wm_state "$1")" = Iconic ]; }
is_normal() { [ "$(wm_state "$1")" = Normal ]; }
settled() { e2e_wait_for 3 is_normal "$1" && e2e_wait_stable 3 xdotool getwindowgeometry "$1"; }
is_hidden() { ! is_viewable "$1"; }

# Records every window the window manager takes on while a second copy runs.
SPY=
spy_start() {
    xprop -spy -root _NET_CLIENT_LIST >"$E2E_TMP/spy" 2>/dev/null &
    SPY=$!
    E2E_PIDS+=($SPY)
    e2e_wait_for 5 test -s "$E2E_TMP/spy"
}
spy_new_windows() { # known ids as arguments
    sed 's/.*# //; s/,/ /g' "$E2E_TMP/spy" | tr ' ' '\n' | grep . | sort -u | grep -vxF -f <(printf '%s\n' "$@" none) || true
}
spy_saw_new() { [ -n "$(spy_new_windows "$@")" ]; }
spy_stop() {
    kill "$SPY" 2>/dev/null || true
    wait "$SPY" 2>/dev/null || true
}

# How the second copy is started.
second_cmd=("$tkw")
second_start() {
    local known=("$@") t0 rc=0 took
    spy_start
    t0=$(now_ms)
    timeout "$(e2e_secs 10)" "${second_cmd[@]}" >"$E2E_TMP/second.log" 2>&1 || rc=$?
    took=$(($(now_ms) - t0))
    [ $rc -eq 0 ] || e2e_fail "the second copy ended with $rc: $(cat "$E2E_TMP/second.log")"
    [ $took -lt "$(e2e_ms 1)" ] || e2e_fail "the second copy took $took ms to end"
    # A window it opened late would show meanwhile.
    e2e_never 0.3 spy_saw_new "${known[@]}" || e2e_fail "a second window appeared: $(spy_new_windows "${known[@]}")"
    spy_stop
    echo "  second copy ended in $took ms"
}

expect_woken() { # window id (decimal)
    local w=$1 h
    h=$(hex "$w")
    e2e_wait_for 3 is_viewable "$w" || e2e_fail "the first window is not back on screen"
    [ "$(wm_state "$w")" = Normal ] || e2e_fail "the first window is $(wm_state "$w"), not Normal"
    e2e_wait_for 3 is_top "$h" || e2e_fail "the first window is not on top: $(xprop -root _NET_CLIENT_LIST_STACKING)"
    e2e_wait_for 3 is_active "$h" || e2e_fail "the first window is not active: $(active_window)"
    [ "$(tkw_clients | wc -l)" -eq 1 ] || e2e_fail "more than one clock window: $(tkw_clients)"
}

start_first() {
    e2e_spawn "$tkw"
    FIRST=$!
    W=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock window did not appear"
    e2e_wait_for 5 grep -q "Handle=$FIRST" "$ini" || e2e_fail "no mailbox record: $(cat "$ini" 2>/dev/null)"
}

close_window() { # through the window manager, as the close box does
    "$netclose" "$1"
}

echo "two copies started together"
for round in 1 2 3 4 5; do
    e2e_spawn "$tkw"
    a=$!
    e2e_spawn "$tkw"
    b=$!
    e2e_wait_window Tickwell 15 >/dev/null || e2e_fail "no clock window in round $round"
    e2e_wait_for 5 one_alive $a $b || e2e_fail "round $round: both copies still running"
    # A late second window would show meanwhile.
    e2e_never 0.5 eval '[ "$(tkw_clients | wc -l)" -gt 1 ]' || e2e_fail "round $round: windows $(tkw_clients)"
    one_alive $a $b || e2e_fail "round $round: no copy left running"
    [ "$(tkw_clients | wc -l)" -eq 1 ] || e2e_fail "round $round: windows $(tkw_clients)"
    # Killed, not closed: the next round must take over its lock and mailbox.
    kill -9 $a $b 2>/dev/null || true
    wait $a $b 2>/dev/null || true
    e2e_wait_for 5 no_tkw_clients || e2e_fail "round $round: the killed window stayed"
done
echo "  one window in each of 5 rounds"

start_first
xmessage -geometry 700x600+100+50 "A window in front of the clock" &
E2E_PIDS+=($!)
cover=$(e2e_wait_window xmessage 10) || e2e_fail "no covering window"
xdotool windowactivate --sync "$cover"

echo "first copy shown normally, behind another window"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"

echo "first copy minimized"
xdotool windowminimize --sync "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "could not minimize"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"

echo "close to tray without a notification area: minimized instead"
printf '[Options]\nCloseToTray=True\n' >"$XDG_CONFIG_HOME/TKW.ini"
close_window "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "the window is $(wm_state "$W"), not on the taskbar"
kill -0 "$FIRST" || e2e_fail "the clock ended"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"

echo "back from the taskbar after a close: every dialog gives the window back normal"
close_window "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "the window is $(wm_state "$W"), not on the taskbar"
# Opens a dialog with the clicks given (x y in the clock), closes it with the
# key and expects the clock back on screen, normal.
through_dialog() {
    local title=$1 key=$2 xy dlg=
    shift 2
    xdotool windowactivate --sync "$W" # as a taskbar click does
    e2e_wait_for 3 is_viewable "$W" || e2e_fail "the taskbar did not bring the clock back"
    # The window manager may still move the window it just mapped; a click
    # aimed before it settles lands on another button.
    e2e_wait_for 3 settled "$W" || e2e_fail "the clock did not settle: $(wm_state "$W")"
    # Under load a click can reach the window before it takes input again:
    # click once more while the clock is still shown and no dialog has come.
    local try
    for try in 1 2 3; do
        for xy in "$@"; do
            xdotool mousemove --window "$W" ${xy} click 1
        done
        dlg=$(e2e_wait_window "$title" 4) && break
        is_viewable "$W" || { dlg=$(e2e_wait_window "$title" 10) || true; break; }
    done
    [ -n "$dlg" ] || e2e_fail "\"$title\" did not open; the clock is $(wm_state "$W"), windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr "\n" "|")"
    xdotool windowactivate --sync "$dlg" 2>/dev/null || true
    xdotool key "$key"
    e2e_wait_for 5 is_viewable "$W" || e2e_fail "after \"$title\" the clock is $(wm_state "$W"): $(xprop -id "$W" WM_HINTS)"
    [ "$(wm_state "$W")" = Normal ] || e2e_fail "after \"$title\" the clock is $(wm_state "$W")"
    e2e_wait_window Tickwell 3 >/dev/null || e2e_fail "after \"$title\" the title is $(xdotool getwindowname "$W")"
}
through_dialog "About Tickwell" Return "162 190"
through_dialog "Tickwell Options" Escape "30 190"
through_dialog "Set Alarm" Escape "96 12" "60 150"
xdotool mousemove --window "$W" 30 12 click 1 # back to the Clock tab
echo "  About, Options and Set Alarm each gave it back normal"

echo "first copy in the tray"
wmdocker >"$E2E_TMP/tray.log" 2>&1 &
TRAY=$!
E2E_PIDS+=($TRAY)
e2e_wait_for 10 sh -c 'xwininfo -root -tree | grep -q "\"Docker\""' || e2e_fail "the tray did not start"
close_window "$W"
e2e_wait_for 3 is_hidden "$W" || e2e_fail "the window did not go to the tray"
e2e_wait_for 3 has_tray_icon || e2e_fail "no icon in the tray"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"
e2e_wait_for 3 no_tray_icon || e2e_fail "the tray icon stayed"

echo "closed while minimized to the taskbar: into the tray; the minimize button still uses the taskbar"
xdotool windowminimize --sync "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "could not minimize"
"$netclose" "$W"
e2e_wait_for 3 has_tray_icon || e2e_fail "no icon in the tray"
e2e_wait_for 3 is_hidden "$W" || e2e_fail "the window did not go to the tray"
e2e_never 0.3 is_viewable "$W" || e2e_fail "the window came back from the tray by itself"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"
xdotool windowminimize --sync "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "the minimize button did not use the taskbar"
no_tray_icon || e2e_fail "a plain minimize showed the tray icon"
xdotool windowactivate --sync "$W"
expect_woken "$W"

echo "a click on the tray icon brings it back"
close_window "$W"
e2e_wait_for 3 is_hidden "$W" || e2e_fail "the window did not go to the tray"
e2e_wait_for 3 has_tray_icon || e2e_fail "no icon in the tray"
e2e_wait_stable 3 icon_place || e2e_fail "the tray icon did not come to rest"
icon=$(tray_icons | head -1)
xdotool mousemove --window "$icon" 5 5 click 1
expect_woken "$W"

echo "the tray goes away while the window is in it: back on the taskbar"
close_window "$W"
e2e_wait_for 3 is_hidden "$W" || e2e_fail "the window did not go to the tray"
e2e_wait_for 3 has_tray_icon || e2e_fail "no icon in the tray"
kill "$TRAY"
wait "$TRAY" 2>/dev/null || true
e2e_wait_for 5 is_iconic "$W" || e2e_fail "the window stayed hidden without a tray: $(wm_state "$W")"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"

echo "no mailbox record, a stale one, or only the plain one"
cp "$ini" "$ini.kept"
for record in "" "Handle=1" "Handle=$FIRST"; do
    xdotool windowminimize --sync "$W"
    printf '[ActiveWindow]\n%s\n' "$record" >"$ini"
    second_start "$(hex "$W")" "$(hex "$cover")"
    e2e_never 0.3 eval '! is_iconic "$W"' || e2e_fail "the first window was woken without a record ($record)"
    grep -qx "$record" "$ini" || e2e_fail "the second copy changed the record: $(cat "$ini")"
    xdotool windowactivate --sync "$W"
done
cp "$ini.kept" "$ini"

echo "a copy in another program folder: each second start wakes its own copy"
progb="$E2E_TMP/other folder"
e2e_program_folder "$progb"
e2e_spawn "$progb/TKW"
B=$!
e2e_wait_for 10 eval '[ "$(tkw_clients | wc -l)" -eq 2 ]' || e2e_fail "the other folder's clock did not open"
e2e_wait_for 5 grep -q "Handle=$B" "$ini" || e2e_fail "no record of the other folder's clock: $(cat "$ini")"
WB=$(tkw_clients | grep -vx "$(hex "$W")" | head -1)
for w in "$W" "$WB"; do
    xdotool windowminimize --sync "$w"
    e2e_wait_for 3 is_iconic "$w" || e2e_fail "could not minimize $w"
done
second_start "$(hex "$W")" "$(hex "$cover")" "$WB"
e2e_wait_for 3 is_viewable "$W" || e2e_fail "the second start did not wake its own folder's clock"
e2e_never 0.3 eval '! is_iconic "$WB"' || e2e_fail "the second start woke the other folder's clock"
xdotool windowminimize --sync "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "could not minimize"
second_cmd=("$progb/TKW")
second_start "$(hex "$W")" "$(hex "$cover")" "$WB"
second_cmd=("$tkw")
e2e_wait_for 3 is_viewable "$WB" || e2e_fail "the other folder's second start did not wake its clock"
e2e_never 0.3 eval '! is_iconic "$W"' || e2e_fail "the other folder's second start woke this clock"
kill "$B"
wait "$B" 2>/dev/null || true
e2e_wait_for 5 eval '[ "$(tkw_clients | wc -l)" -eq 1 ]' || e2e_fail "the other folder's clock did not end"
xdotool windowactivate --sync "$W"
echo "  each woke its own"

if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    echo "another user's second start, given this user's record and runtime folder"
    other=$(mktemp -d /tmp/tkw-e2e-other.XXXXXX)
    trap 'rm -rf "$other"; e2e_cleanup' EXIT
    mkdir -p "$other/prog" "$other/home/.config" "$other/tmp"
    cp -pr "$prog"/* "$other/prog/"
    printf '[ActiveWindow]\nHandle=%s\n' "$FIRST" >"$other/home/.config/Tickwell.ini"
    chown -R nobody "$other"
    chmod 755 "$other"
    as_other() {
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env HOME="$other/home" XDG_CONFIG_HOME="$other/home/.config" XDG_CACHE_HOME="$other/home/.cache" \
            XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
            TMPDIR="$other/tmp" "$other/prog/TKW"
    }
    # That user's own clock first, so the next start there is a second start.
    as_other >"$E2E_TMP/other.log" 2>&1 &
    theirs=$!
    E2E_PIDS+=($theirs)
    e2e_wait_for 10 grep -q "Handle=$theirs" "$other/home/.config/Tickwell.ini" \
        || e2e_fail "the other user's clock did not start: $(ls -la "$other/home/.config"; cat "$other/home/.config/Tickwell.ini"; cat "$E2E_TMP/other.log")"
    printf '[ActiveWindow]\nHandle=%s\n' "$FIRST" >"$other/home/.config/Tickwell.ini"
    xdotool windowminimize --sync "$W"
    t0=$(now_ms)
    rc=0
    timeout "$(e2e_secs 10)" bash -c "$(declare -f as_other); other='$other' XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' as_other" \
        >>"$E2E_TMP/other.log" 2>&1 || rc=$?
    took=$(($(now_ms) - t0))
    [ $rc -eq 0 ] && [ $took -lt "$(e2e_ms 1)" ] || e2e_fail "the other user's second copy: rc $rc after $took ms"
    e2e_never 0.3 eval '! is_iconic "$W"' || e2e_fail "another user's second start woke this user's clock"
    kill -0 $theirs 2>/dev/null || e2e_fail "the other user's clock ended"
    echo "  their second copy ended in $took ms; this clock stayed minimized"
    kill $theirs 2>/dev/null || true
    wait $theirs 2>/dev/null || true
    xdotool windowactivate --sync "$W"
else
    echo "another user: skipped (needs root)"
fi

kill -0 "$FIRST" || e2e_fail "the first copy ended"

echo "no XDG_RUNTIME_DIR, and <tmp>/runtime-<user> made first by another user"
kill "$FIRST"
wait "$FIRST" 2>/dev/null || true
e2e_wait_for 5 no_tkw_clients || e2e_fail "the clock did not end"
taken="$E2E_TMP/tmp/runtime-$(id -un)"
mkdir -p "$taken"
chmod 755 "$taken"
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then chown nobody "$taken"; fi
second_cmd=(env -u XDG_RUNTIME_DIR TMPDIR="$E2E_TMP/tmp" "$tkw")
e2e_spawn "${second_cmd[@]}"
FIRST=$!
W=$(e2e_wait_window Tickwell 15) || e2e_fail "the clock did not start without XDG_RUNTIME_DIR: $(cat "$E2E_TMP"/logs/*-env.log)"
e2e_wait_for 5 grep -q "Handle=$FIRST" "$ini" || e2e_fail "no mailbox record: $(cat "$ini" 2>/dev/null)"
xdotool windowminimize --sync "$W"
e2e_wait_for 3 is_iconic "$W" || e2e_fail "could not minimize"
second_start "$(hex "$W")" "$(hex "$cover")"
expect_woken "$W"
second_cmd=("$tkw")
ls "$XDG_CACHE_HOME"/tickwell-runtime-*/tickwell-*.lock >/dev/null 2>&1 \
    || e2e_fail "no lock in the cache folder: $(ls -la "$XDG_CACHE_HOME")"
[ -z "$(ls -A "$taken")" ] || e2e_fail "the folder another user made was used: $(ls -la "$taken")"
echo "  one clock, woken by the second start"

echo "always on top stays on top through the tray and the taskbar"
kill "$FIRST"
wait "$FIRST" 2>/dev/null || true
e2e_wait_for 5 no_tkw_clients || e2e_fail "the clock did not end"
printf '[Options]\nCloseToTray=True\nAlwaysOnTop=True\n' >"$XDG_CONFIG_HOME/TKW.ini"
start_first
above() { case "$(xprop -id "$1" _NET_WM_STATE)" in *_NET_WM_STATE_ABOVE*) return 0 ;; *) return 1 ;; esac; }
# On top, and it stays in front when another window is activated.
expect_above() { # route
    e2e_wait_for 3 is_viewable "$W" || e2e_fail "$1: the clock is not back"
    e2e_wait_for 3 above "$W" || e2e_fail "$1: not on top: $(xprop -id "$W" _NET_WM_STATE)"
    xdotool windowactivate --sync "$cover"
    e2e_never 0.2 eval '! is_top "$(hex "$W")"' || e2e_fail "$1: another window came in front of the clock"
}
expect_above "start"
wmdocker >"$E2E_TMP/tray.log" 2>&1 &
TRAY=$!
E2E_PIDS+=($TRAY)
e2e_wait_for 10 sh -c 'xwininfo -root -tree | grep -q "\"Docker\""' || e2e_fail "the tray did not start"
for trip in 1 2 3; do
    for route in "second start" "tray icon"; do
        close_window "$W"
        e2e_wait_for 3 is_hidden "$W" || e2e_fail "trip $trip: the window did not go to the tray"
        e2e_wait_for 3 has_tray_icon || e2e_fail "trip $trip: no icon in the tray"
        if [ "$route" = "second start" ]; then
            second_start "$(hex "$W")" "$(hex "$cover")" >/dev/null
        else
            e2e_wait_stable 3 icon_place || e2e_fail "trip $trip: the tray icon did not come to rest"
            xdotool mousemove --window "$(tray_icons | head -1)" 5 5 click 1
        fi
        expect_above "trip $trip, $route"
    done
done
kill "$TRAY"
wait "$TRAY" 2>/dev/null || true
for trip in 1 2 3; do
    close_window "$W"
    e2e_wait_for 3 is_iconic "$W" || e2e_fail "no tray, trip $trip: the window is $(wm_state "$W")"
    if [ $trip -eq 2 ]; then
        xdotool windowactivate --sync "$W"
    else
        second_start "$(hex "$W")" "$(hex "$cover")" >/dev/null
    fi
    expect_above "no tray, trip $trip"
done
echo "  on top after 6 trips through the tray and 3 through the taskbar"
echo PASS
