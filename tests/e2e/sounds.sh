# Every sound a user may pick plays through the real popup, whole and at its
# pitch: a 1.0 s tone in each WAV encoding, mono and stereo, 8 to 96 kHz, is
# recorded from the sound server and measured. The last row is a one-hour
# sound: it starts at once, is read from its file as it plays rather than
# held in memory, and stops when the popup closes. Kept ringing, fading in,
# with a one-minute limit, a 1 s sound plays again and again, with no gap of
# a second, and the popup then stays open in silence.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop
e2e_start_sound

klaxor=$TKW_BIN_DIR/klaxor
hz=440

# name | sox options for the file | file name
rows=(
    "PCM 8-bit mono 8 kHz|-e unsigned -b 8 -c 1 -r 8000|tone.wav"
    "PCM 16-bit stereo 44.1 kHz|-e signed -b 16 -c 2 -r 44100|tone.wav"
    "PCM 24-bit mono 48 kHz|-e signed -b 24 -c 1 -r 48000|tone.wav"
    "float stereo 22.05 kHz|-e float -b 32 -c 2 -r 22050|tone.wav"
    "float mono 96 kHz|-e float -b 32 -c 1 -r 96000|tone.wav"
    "IMA ADPCM mono 22.05 kHz|-e ima-adpcm -c 1 -r 22050|tone.wav"
    "IMA ADPCM stereo 44.1 kHz|-e ima-adpcm -c 2 -r 44100|tone.wav"
    "MS ADPCM stereo 48 kHz|-e ms-adpcm -c 2 -r 48000|tone.wav"
    "MS ADPCM mono 8 kHz|-e ms-adpcm -c 1 -r 8000|tone.wav"
    "mu-law mono 8 kHz|-e mu-law -c 1 -r 8000|tone.wav"
    "mu-law stereo 44.1 kHz|-e mu-law -c 2 -r 44100|tone.wav"
    "A-law stereo 22.05 kHz|-e a-law -c 2 -r 22050|tone.wav"
    "A-law mono 48 kHz|-e a-law -c 1 -r 48000|tone.wav"
    "GSM 6.10 mono 8 kHz|-e gsm-full-rate -c 1 -r 8000|tone.wav"
    "FLAC, whatever the name|-t flac -b 16 -c 2 -r 44100|tone.sound"
)

rss_kib() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

# Starts the popup with the sound; sets popup and wid.
open_popup() {
    e2e_spawn "$klaxor" "Tone¤$1"
    popup=$!
    wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "$row: the popup window did not appear"
    e2e_wait_for 5 playing || e2e_fail "$row: the sound did not start"
}
playing() { [ -n "$(pactl list short sink-inputs)" ]; }

close_popup() {
    xdotool windowactivate --sync "$wid" key Return
    e2e_wait_for 5 sh -c "! kill -0 $popup" || e2e_fail "$row: OK did not end the popup"
    wait $popup 2>/dev/null || true
}

# Prints the seconds of sound in the recording and its pitch: the strongest
# band of its spectrum, about 11 Hz wide.
measure() {
    sox "$1" "$E2E_TMP/audible.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
    echo "$(soxi -D "$E2E_TMP/audible.wav") $(sox "$E2E_TMP/audible.wav" -n stat -freq 2>&1 \
        | awk 'NF == 2 && $1 + 0 > 0 { if ($2 > max) { max = $2; f = $1 } } END { printf "%.0f", f }')"
}

short_rss=()
for entry in "${rows[@]}"; do
    IFS='|' read -r row options name <<<"$entry"
    file="$E2E_TMP/$name"
    # shellcheck disable=SC2086 # the options are words
    sox -n $options "$file" synth 1.0 sine $hz vol 0.5 fade q 0.01 1.0 0.01
    e2e_record_start "$E2E_TMP/recording.wav"
    open_popup "$file"
    short_rss+=("$(rss_kib $popup)")
    e2e_wait_for 5 eval '! playing' || e2e_fail "$row: a 1 s sound still played"
    close_popup
    e2e_record_stop
    read -r secs pitch < <(measure "$E2E_TMP/recording.wav")
    echo "$row: $secs s at ${pitch:-?} Hz"
    # Stretched a little by a busy machine (more with the factor), never to a second playing.
    awk -v d="$secs" -v f="$E2E_SLOWDOWN" 'BEGIN { m = 0.1 * f; exit !(d >= 0.9 && d <= 1 + (m < 0.5 ? m : 0.5)) }' \
        || e2e_fail "$row: expected 1.0 s of tone, heard $secs s"
    awk -v f="${pitch:-0}" -v hz=$hz 'BEGIN { exit !(f >= hz * 0.95 && f <= hz * 1.05) }' \
        || e2e_fail "$row: expected a tone of $hz Hz, heard ${pitch:-nothing}"
done

# An hour of sound, far more than fits in the memory it may use.
row="one hour, 16-bit mono 22.05 kHz"
long="$E2E_TMP/long/an hour.wav"
mkdir -p "$(dirname "$long")"
sox -n -e signed -b 16 -c 1 -r 22050 "$long" synth 3600 sine $hz vol 0.5
e2e_record_start "$E2E_TMP/recording.wav"
open_popup "$long"
started=$(e2e_recorded_ms)
e2e_wait_for 5 e2e_recorded_past $((started + 1000)) || e2e_fail "$row: the recording stalled"
first=$(rss_kib $popup)
e2e_wait_for 10 e2e_recorded_past $((started + 4000)) || e2e_fail "$row: the recording stalled"
last=$(rss_kib $popup)
close_popup
e2e_record_stop
typical=$(printf '%s\n' "${short_rss[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
read -r secs pitch < <(measure "$E2E_TMP/recording.wav")
echo "$row: $secs s heard at ${pitch:-?} Hz; resident set $first KiB, then $last KiB; a short sound's $typical KiB"
# Sound from the first moment to the close, and nothing after it.
awk -v d="$secs" -v f="$E2E_SLOWDOWN" 'BEGIN { exit !(d >= 3.5 && d <= 4 + f) }' || e2e_fail "$row: expected about 4 s of sound, heard $secs s"
awk -v f="${pitch:-0}" -v hz=$hz 'BEGIN { exit !(f >= hz * 0.95 && f <= hz * 1.05) }' \
    || e2e_fail "$row: expected a tone of $hz Hz, heard ${pitch:-nothing}"
[ $((last - first)) -le 2048 ] || e2e_fail "$row: the resident set grew by $((last - first)) KiB while it played"
[ $((last - typical)) -le 4096 ] || e2e_fail "$row: the resident set is $((last - typical)) KiB above a short sound's"
[ -z "$(pactl list short sink-inputs)" ] || e2e_fail "$row: the sound went on after the popup closed"

row="kept ringing for a minute"
printf '[Options]\nKeepRinging=True\nRingMinutes=1\nFadeIn=True\nFadeInSeconds=5\n' >"$XDG_CONFIG_HOME/TKW.ini"
file="$E2E_TMP/tone.wav"
sox -n -e signed -b 16 -c 1 -r 44100 "$file" synth 1.0 sine $hz vol 0.5 fade q 0.01 1.0 0.01
e2e_record_start "$E2E_TMP/recording.wav"
open_popup "$file"
e2e_wait_for 75 eval '! playing' || e2e_fail "$row: still ringing after its minute"
e2e_never 3 playing || e2e_fail "$row: the sound came back after the limit"
kill -0 $popup || e2e_fail "$row: the popup closed at the limit"
close_popup
e2e_record_stop
rm -f "$XDG_CONFIG_HOME/TKW.ini"
# The longest quiet stretch while it rang, and how long it rang.
sox "$E2E_TMP/recording.wav" "$E2E_TMP/audible.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
rang=$(soxi -D "$E2E_TMP/audible.wav")
gap=$(sox "$E2E_TMP/audible.wav" -t dat - | awk 'NR > 2 { a = $2 < 0 ? -$2 : $2
    if (a < 0.01) { if (q == "") q = $1 } else { if (q != "" && $1 - q > g) g = $1 - q; q = "" } }
    END { printf "%.3f", g }')
echo "$row: rang $rang s, longest gap $gap s"
awk -v d="$rang" -v f="$E2E_SLOWDOWN" 'BEGIN { exit !(d >= 57 && d <= 60 + f) }' || e2e_fail "$row: rang $rang s, not a minute"
awk -v g="$gap" 'BEGIN { exit !(g < 1) }' || e2e_fail "$row: a gap of $gap s between two rings"
echo PASS
