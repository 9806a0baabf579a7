# The real popup, as the clock starts it: its window comes up on top with the
# message, the sound plays once, whole and not looped, while the window stays
# open, and OK ends the program. Without an argument it only says how to run it.
# With Snooze on, Alt+S hands the alarm to the clock, which stores it and
# fires it again; with no clock running the popup starts one; without its
# modules it still opens; sixty popups snoozed at once give sixty alarms; a
# snooze at the very start of a clock keeps the alarms already in the file.
# With notifications on and no server on the bus the popup opens as fast as
# without; a real server receives the notification, its OK action ends the
# popup, and OK in the popup withdraws it.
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

# A snooze at the first moment a starting clock's mailbox answers, before it
# has read alarms.dat: the clock says BUSY until it has, the caller asks again
# as the popup does, and the file keeps every alarm. The caller finds the
# mailbox as the socket the clock listens on, whatever it is named.
cat >"$E2E_TMP/first_moment.py" <<'PY'
import os, socket, stat, sys, time
# PROGRAM SECONDS FIELD...: makes PROGRAM.asking, waits for PROGRAM to run,
# sends the request with these fields after its keyword, and prints the
# program's pid and the answers.
program, deadline = sys.argv[1], time.time() + float(sys.argv[2])
line = "\u00a4".join(["Snooze"] + sys.argv[3:]).encode() + b"\n"

def running():
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == program:
                return int(entry)
        except OSError:
            pass
    return 0

open(program + ".asking", "w").close()
pid = 0
while not pid and time.time() < deadline:
    pid = running()

def listening():
    try:
        links = [os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
    except OSError:
        return []
    inodes = {l[8:-1] for l in links if l.startswith("socket:[")}
    with open("/proc/net/unix") as table:
        rows = [r.split() for r in table.readlines()[1:]]
    bound = [r[7] for r in rows if len(r) >= 8 and r[6] in inodes and r[3] == "00010000"]
    # A socket bound under a longer, passing name and renamed into place.
    found = []
    for path in bound:
        folder, name = os.path.split(path)
        try:
            found += [os.path.join(folder, n) for n in os.listdir(folder)
                      if name.startswith(n) and stat.S_ISSOCK(os.stat(os.path.join(folder, n)).st_mode)]
        except OSError:
            pass
    return found

replies = []
while time.time() < deadline:
    paths = listening()
    if not paths:
        time.sleep(0.001)
        continue
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    reply = b""
    try:
        s.connect(paths[0])
        s.settimeout(2)
        s.sendall(line)
        while b"\n" not in reply:
            chunk = s.recv(16)
            if not chunk:
                break
            reply += chunk
    except OSError:
        pass
    s.close()
    word = reply.split(b"\n")[0].decode(errors="replace")
    replies.append(word or "-")
    if word not in ("", "BUSY"):
        break
    time.sleep(0.1)
print(pid, " ".join(replies))
sys.exit(0 if replies and replies[-1] == "OK" else 1)
PY
early="$E2E_TMP/early snooze"
e2e_program_folder "$early"
for round in 1 2 3; do
    printf '60001.5%sKeep 1%s\r\n60002.5%sKeep 2%s\r\n60003.5%sKeep 3%s\r\n' \
        "$sep" "$sep" "$sep" "$sep" "$sep" "$sep" >"$early/alarms.dat"
    # Waiting before the clock starts, so it misses no moment.
    python3 "$E2E_TMP/first_moment.py" "$early/TKW" "$(e2e_secs 15)" "e2e-$round" 60000.5 "Early $round" "" \
        >"$E2E_TMP/first_moment.out" &
    asker=$!
    E2E_PIDS+=($asker)
    e2e_wait_for 10 test -e "$early/TKW.asking" || e2e_fail "the asking program did not start"
    rm "$early/TKW.asking"
    e2e_spawn "$early/TKW"
    clock=$!
    wait $asker || e2e_fail "round $round: the early snooze was not taken: $(cat "$E2E_TMP/first_moment.out")"
    read -r asked replies <"$E2E_TMP/first_moment.out"
    [ "$asked" = $clock ] || e2e_fail "round $round: the snooze went to process $asked, not the clock $clock"
    echo "early snooze, round $round: $replies"
    lines=$(awk -F"$sep" '{ print $2 }' "$early/alarms.dat" | tr -d '\r' | sort | paste -sd,)
    [ "$lines" = "Early $round,Keep 1,Keep 2,Keep 3" ] \
        || e2e_fail "round $round: alarms.dat holds $lines after an early snooze"
    [ ! -e "$early/alarms.dat.bak" ] || e2e_fail "round $round: an early snooze left alarms.dat.bak"
    kill $clock
    e2e_wait_for 10 sh -c "! kill -0 $clock" || e2e_fail "the clock did not end"
done

# Notifications, with no server on the bus: the popup does not wait for one.
open_ms() {
    local t0
    t0=$(e2e_now_ms)
    e2e_spawn "$klaxor" "$1¤"
    popup=$!
    wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "$1: the popup did not appear"
    echo $(($(e2e_now_ms) - t0))
    xdotool windowactivate --sync "$wid" key Return
    e2e_wait_for 5 sh -c "! kill -0 $popup" || e2e_fail "$1: OK did not end the popup"
}
median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
# A bus of its own that starts no services, so no server can be started for it.
cat >"$E2E_TMP/bare-bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$XDG_RUNTIME_DIR/bare-bus</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$E2E_TMP/bare-bus.conf" --nofork --nopidfile >"$E2E_TMP/bare-bus.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 10 test -S "$XDG_RUNTIME_DIR/bare-bus" || e2e_fail "the bare bus did not start"
shared_bus=$DBUS_SESSION_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bare-bus
rm -f "$XDG_CONFIG_HOME/TKW.ini"
plain=$(median3 "$(open_ms Plain)" "$(open_ms Plain)" "$(open_ms Plain)")
printf '[Options]\nNotify=True\nSnooze=True\n' >"$XDG_CONFIG_HOME/TKW.ini"
notify=$(median3 "$(open_ms Unheard)" "$(open_ms Unheard)" "$(open_ms Unheard)")
export DBUS_SESSION_BUS_ADDRESS=$shared_bus
echo "popup opens in $plain ms without notifications, $notify ms with them and no server"
[ "$notify" -le $((plain + $(e2e_ms 0.5))) ] || e2e_fail "with no notification server the popup took $notify ms, not $plain"
cat "$E2E_TMP"/logs/*klaxor.log | grep -q "no desktop notification" \
    || e2e_fail "no line on standard error without a server"

# A real server. Its OK action stands in for the button the user would press.
mkdir -p "$XDG_CONFIG_HOME/dunst"
printf '[tickwell]\nappname = Tickwell\naction_name = ok\n' >"$XDG_CONFIG_HOME/dunst/dunstrc"
e2e_spawn dunst -config "$XDG_CONFIG_HOME/dunst/dunstrc"
e2e_wait_for 10 dunstctl is-paused >/dev/null || e2e_fail "the notification server did not start"
shown() { [ "$(dunstctl count displayed)" = "$1" ]; }
e2e_spawn "$klaxor" "Feed <b>the</b> cat & dog¤"
popup=$!
e2e_wait_window "Tickwell Alarm !!!" 10 >/dev/null || e2e_fail "the notified popup did not appear"
e2e_wait_for 5 shown 1 || e2e_fail "the server did not receive the notification"
dunstctl action 0
e2e_wait_for 5 sh -c "! kill -0 $popup" || e2e_fail "the notification's OK did not end the popup"
e2e_spawn "$klaxor" "Water the plants¤"
popup=$!
wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "the second notified popup did not appear"
e2e_wait_for 5 shown 1 || e2e_fail "the server did not receive the second notification"
xdotool windowactivate --sync "$wid" key Return
e2e_wait_for 5 sh -c "! kill -0 $popup" || e2e_fail "OK did not end the notified popup"
e2e_wait_for 5 shown 0 || e2e_fail "closing the popup left its notification on the desktop"
echo PASS
