# The real clock, started as a user would from a program folder, hands every
# alarm that is already due to the popup program, once each, in due order,
# with the exact argument text, and rewrites alarms.dat without them; a
# repeating one fires once and stays, at its next occurrence.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
rm -f "$prog/klaxor"
# A stand-in popup that records how it was started: its process id (ids grow
# with the order of starting), the number of arguments and the argument.
cat >"$prog/klaxor" <<'SH'
#!/bin/sh
log="$(dirname "$0")/starts"
printf '%s %s %s\n' "$$" "$#" "$1" >>"$log"
SH
chmod +x "$prog/klaxor"

# Windows-1252, as the clock writes it: \244 is the separator, \351 an e acute.
sep=$'\244'
{
    printf '45000.25%sWake up%s/sounds/a b.wav\r\n' "$sep" "$sep"
    printf '45000.5%sCall "Mum" & Dad[vbCrLf]about $HOME%s/sounds/call.wav\r\n' "$sep" "$sep"
    printf '45001.75%sCaf\351  -style=x%s\r\n' "$sep" "$sep"
    printf '2958465.5%sFar future%s/sounds/later.wav\r\n' "$sep" "$sep"
} >"$prog/alarms.dat"
# A daily alarm last due in 2023, twelve hours of the day away from now, so
# that its next occurrence is certain: today if that hour is still to come.
hour=$(((10#$(date +%H) + 12) % 24))
printf '45002%s%sEvery day%s/sounds/r.wav%srepeat=1111111\r\n' \
    "$(awk "BEGIN { f = $hour / 24; if (f) printf \"%.10f\", f }" | sed 's/^0//; s/0*$//')" "$sep" "$sep" "$sep" \
    >>"$prog/alarms.dat"
next_day=$((($(date -u -d "$(date +%F)" +%s) - $(date -u -d 1899-12-30 +%s)) / 86400 + (hour < 12 ? 1 : 0)))

e2e_spawn "$prog/TKW"
e2e_wait_window Tickwell 15 >/dev/null || e2e_fail "the clock window did not appear"
e2e_wait_for 10 sh -c "[ \$(wc -l <'$prog/starts' 2>/dev/null || echo 0) -ge 4 ]" \
    || e2e_fail "expected four popup starts, got: $(cat "$prog/starts" 2>/dev/null)"
e2e_wait_for 5 sh -c "[ \$(grep -c . '$prog/alarms.dat') -eq 2 ]" \
    || e2e_fail "alarms.dat still holds fired alarms: $(cat "$prog/alarms.dat")"
# Fired and cleared or moved on: the next ticks must start nothing more.
e2e_never 1.5 sh -c "[ \$(wc -l <'$prog/starts') -gt 4 ]" \
    || e2e_fail "a further popup start: $(cat "$prog/starts")"

# Each start ends with the due moment in UTC, read from the local wall time.
due() { date -u -d "$1" +¤due=%Y-%m-%dT%H:%M:%SZ; }
got=$(sort -n "$prog/starts" | cut -d' ' -f2-)
want=$(printf '%s\n' \
    "1 Wake up¤/sounds/a b.wav$(due '2023-03-15 06:00')" \
    "1 Call \"Mum\" & Dad[vbCrLf]about \$HOME¤/sounds/call.wav$(due '2023-03-15 12:00')" \
    "1 Café  -style=x¤$(due '2023-03-16 18:00')" \
    "1 Every day¤/sounds/r.wav$(due "2023-03-17 $hour:00")")
[ "$got" = "$want" ] || e2e_fail "popup starts differ:
--- got
$got
--- want
$want"

# The daily alarm fired once and moved to its next occurrence, rule kept.
LC_ALL=C awk -F "$sep" -v want="$next_day" -v hour="$hour" 'NR == 1 {
        sub(/\r$/, ""); gsub(/,/, ".", $1); d = $1 - (want + hour / 24)
        exit !(d < 1 / 86400 && d > -1 / 86400 && $2 == "Every day" && $4 == "repeat=1111111") }' \
    "$prog/alarms.dat" || e2e_fail "the daily alarm is not at its next occurrence ($next_day + $hour/24): $(head -1 "$prog/alarms.dat")"
grep -q "^2958465.5${sep}Far future${sep}/sounds/later.wav"$'\r'"\$" "$prog/alarms.dat" \
    || e2e_fail "the future alarm was not kept as written: $(od -c "$prog/alarms.dat" | head)"
echo "PASS"
