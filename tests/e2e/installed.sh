# The Debian package as a user meets it. The .deb made from this build is
# unpacked into a throwaway root (no dpkg -i: nothing outside the test's own
# folder changes), and the clock is started through the installed launcher by
# a user who may write to the installed program folder, as root may to
# /usr/lib/tickwell. The installed copy must still keep its data in that
# user's $XDG_DATA_HOME/Tickwell/: a past-due alarm there must start the
# installed popup, which plays the installed default sound, the user's
# alarms.dat must be rewritten without it, and the program folder must not
# change.
source "$TKW_E2E_LIB"
e2e_init

build_dir=$(cd "$TKW_BIN_DIR/.." && pwd)
root=$E2E_TMP/root
program=$root/usr/lib/tickwell

cpack --config "$build_dir/CPackConfig.cmake" -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 \
    || e2e_fail "cpack failed: $(tail -5 "$E2E_TMP/cpack.log")"
deb=$(ls "$E2E_TMP"/package/tickwell_*.deb)
dpkg-deb -x "$deb" "$root"
[ "$(dpkg-deb -f "$deb" Package)" = tickwell ] || e2e_fail "not the tickwell package"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || e2e_fail "no Qt dependency declared"
[ -w "$program" ] || e2e_fail "the unpacked program folder is not writable: the test would prove nothing"
installed=$(ls -A "$program")

home=$E2E_TMP/user-home
data=$home/.local/share/Tickwell
mkdir -p "$home/.config" "$data" "$home/run" "$E2E_TMP/user-etc-xdg"
sound=$program/SPKGLISS.WAV
sep=$'\244' # the separator in Windows-1252, as the clock writes it
{
    printf '45000.5%sInstalled alarm%s%s\r\n' "$sep" "$sep" "$sound"
    printf '2958465.5%sFar future%s%s\r\n' "$sep" "$sep" "$sound"
} >"$data/alarms.dat"
chmod 700 "$home/run"

e2e_start_desktop
e2e_start_sound
e2e_record_start "$E2E_TMP/heard.wav"

e2e_spawn env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" PULSE_SERVER="$PULSE_SERVER" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_DIRS="$E2E_TMP/user-etc-xdg" \
    "$root/usr/bin/tickwell"
clock_pid=${E2E_PIDS[-1]}

e2e_wait_window Tickwell 15 >/dev/null || e2e_fail "the clock window did not appear"
[ "$(readlink "/proc/$clock_pid/exe")" = "$program/TKW" ] \
    || e2e_fail "the launcher did not start the program in the program folder: $(readlink "/proc/$clock_pid/exe")"

popup=$(e2e_wait_window 'Tickwell Alarm !!!' 15) || e2e_fail "the alarm popup did not appear"
popup_pid=$(xdotool getwindowpid "$popup")
E2E_PIDS+=("$popup_pid")
[ "$(readlink "/proc/$popup_pid/exe")" = "$program/klaxor" ] \
    || e2e_fail "the popup is not the installed klaxor: $(readlink "/proc/$popup_pid/exe")"

e2e_wait_for 5 sh -c "[ \$(grep -c . '$data/alarms.dat') -eq 1 ]" \
    || e2e_fail "the user's alarms.dat still holds the fired alarm: $(cat "$data/alarms.dat")"
grep -q "^2958465.5${sep}Far future${sep}$sound"$'\r'"\$" "$data/alarms.dat" \
    || e2e_fail "the future alarm was not kept as written: $(od -c "$data/alarms.dat" | head)"
[ "$(ls -A "$program")" = "$installed" ] \
    || e2e_fail "the installed program folder changed: $(ls -A "$program" | tr '\n' ' ')"

# The default sound is a rising tone of about three seconds: heard to its end.
playing() { [ -n "$(pactl list short sink-inputs)" ]; }
e2e_wait_for 5 playing || e2e_fail "the popup played no sound"
e2e_wait_for 10 eval '! playing' || e2e_fail "the sound went on for more than ten seconds"
e2e_record_stop
sox "$E2E_TMP/heard.wav" "$E2E_TMP/sound.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
length=$(soxi -D "$E2E_TMP/sound.wav")
pitch() { sox "$E2E_TMP/sound.wav" -n trim "$1" 0.3 stat 2>&1 | awk '/Rough/ {print $3}'; }
low=$(pitch 0.2)
high=$(pitch 2.3)
echo "heard ${length}s, rising from about ${low} Hz to ${high} Hz"
# Stretched a little by a busy machine (more with the factor), never to a second playing.
awk -v l="$length" -v f="$E2E_SLOWDOWN" 'BEGIN { m = 0.5 * f; exit !(l > 2.5 && l < 3 + (m < 1.5 ? m : 1.5)) }' \
    || e2e_fail "the sound lasted ${length}s"
awk -v a="$low" -v b="$high" 'BEGIN { exit !(a > 400 && b > 1.6 * a) }' || e2e_fail "the sound did not rise"
echo "PASS"
