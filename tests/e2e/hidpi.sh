# Every window at scale 1 and at scale 2 (QT_SCALE_FACTOR), as a desktop at
# 200 % shows them: the ink of each caption in the table below is at least
# 1.7 times as tall at 2 as at 1 (a bitmap face drawn at its 1x size fails
# this), and touches no edge of its control (a clipped descender or a caption
# too wide for its button fails this). The link pointer is twice as large.
# The main window once more at Xft.dpi 192, the other way a desktop scales.
# With TKW_E2E_SHOTS set to a folder, the windows at 2 are saved there, frame
# included, as the README's pictures.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
cursorsize=$E2E_TMP/cursorsize
cc -O2 -o "$cursorsize" "$(dirname "$TKW_E2E_LIB")/tools/cursorsize.c" -lX11 -lXfixes
shots=$E2E_TMP/shots
mkdir -p "$shots"
[ -n "${E2E_KEEP:-}" ] && echo "shots in $shots"

# window, control, then its rectangle in twips in the window's client area
# (a negative top or height counts from the client's bottom edge), the inset
# of a button's frame, and the edges checked (a left-aligned caption starts at
# its left edge by design); m marks text of several lines, whose height also
# follows the face's line spacing and is not compared.
CAPTIONS='
main      ARCmdTabs0      23    30  964   330  0 tblr
main      ARCmdTabs3      2922  30  949   330  0 tblr
main      lblCurrentTime  120   780 3720  555  0 tblr
main      ARCmdOptions    60   2670 885   375 30 tblr
main      ARCmdQuit       2940 2670 885   375 30 tblr
main      lblPitch        120  3390 3615  615  0 tblrm
main      lblMainURL      600  4095 2655  255  0 tblr
main      lblTellAFriend  720  4455 2415  255  0 tblr
alarms    lblDate         135   450 900   210  0 tbr
alarms    lblMessage      2565  450 1200  210  0 tbr
alarms    ARCmdSetAlarm   405  2100 1485  375 30 tblr
stopwatch lblMax          120  1290 3735  255  0 tblr
stopwatch ARCmdGo         1440 1860 1005  375 30 tblr
eggtimer  lblHr           735   660 735   240  0 tblr
setalarm  lblAlarmMessage 180   540 1575  255  0 tbr
setalarm  ARCmdSet        720  2760 1035  375 30 tblr
setalarm  lblRepeat       180  3285 855   255  0 tbr
options   ARCmdOK         765  2640 1005  375 30 tblr
options   ARCmdCancel     2160 2640 1005  375 30 tblr
options   ckSnooze        600  1980 2610  315  0 tbr
about     Label7          120  2130 3615  255  0 tblr
about     Label8          120  2400 3615  255  0 tblr
help      cmdOK           1575 3840 975   375 30 tblr
popup     lblAlarmMsg     150   240 3570 -930  0 tbr
popup     ARCmdOK         1440 -570 975   375 30 tblr
longpopup lblAlarmMsg     150   240 3570 -930  0 tbrm
snooze    lblAlarmMsg     150   240 3570 -930  0 tbr
snooze    ARCmdOK         825  -570 975   375 30 tblr
snooze    ARCmdSnooze     2085 -570 975   375 30 tblr
xftdpi    ARCmdTabs1      998   30  949   330  0 tblr
xftdpi    ARCmdOptions    60   2670 885   375 30 tblr
xftdpi    lblMainURL      600  4095 2655  255  0 tblr
'

twips() { echo $((($1 + 7) / 15)); }
size_of() { xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}'; }

# Saves the client area of window $1 as $shots/$2-$3.png (scale $3), and with
# TKW_E2E_SHOTS the whole frame too.
shoot() {
    local wid=$1 name=$2 scale=$3 frame
    e2e_wait_for 5 e2e_window_painted "$wid" "$shots/$name-$scale.png" || e2e_fail "scale $scale: $name did not paint"
    if [ -n "${TKW_E2E_SHOTS:-}" ] && [ "$scale" = 2 ]; then
        frame=$(xwininfo -children -id "$wid" | awk '/Parent window id/ {print $4}')
        import -window "$frame" "$TKW_E2E_SHOTS/$name-200.png"
    fi
}

# Clicks the middle of a twips rectangle of window $1 at scale $2.
click_twips() {
    local wid=$1 s=$2 l=$3 t=$4 w=$5 h=$6
    xdotool mousemove --window "$wid" $(($(twips $((l + w / 2))) * s)) $(($(twips $((t + h / 2))) * s)) click 1
}

# Opens a dialog with a click, saves it, and closes it with Escape.
dialog() {
    local main=$1 s=$2 title=$3 name=$4 wid
    shift 4
    click_twips "$main" "$s" "$@"
    wid=$(e2e_wait_window "$title" 10) || e2e_fail "scale $s: $title did not open"
    shoot "$wid" "$name" "$s"
    xdotool windowactivate --sync "$wid" key Escape
    e2e_wait_for 5 sh -c "! xdotool search --onlyvisible --name '^$title\$'" || e2e_fail "scale $s: $title did not close"
    e2e_wait_window Tickwell 10 >/dev/null || e2e_fail "scale $s: the main window did not come back"
}

popup() {
    local s=$1 name=$2 message=$3 pid wid
    e2e_spawn env QT_SCALE_FACTOR=$s "$prog/klaxor" "$message"
    pid=$!
    wid=$(e2e_wait_window "Tickwell Alarm !!!" 10) || e2e_fail "scale $s: the popup did not open"
    shoot "$wid" "$name" "$s"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

for s in 1 2; do
    e2e_spawn env QT_SCALE_FACTOR=$s "$prog/TKW"
    pid=$!
    main=$(e2e_wait_window Tickwell 15) || e2e_fail "scale $s: the clock window did not appear"
    read -r w h < <(size_of "$main")
    [ "$w" = $((260 * s)) ] && [ "$h" = $((322 * s)) ] || e2e_fail "scale $s: main window ${w}x$h"
    shoot "$main" main "$s"

    # The pointer over a link.
    xdotool mousemove --window "$main" $((130 * s)) $(($(twips 4220) * s))
    cw=? ch=?
    pointer_at_least() { read -r cw ch _ < <("$cursorsize") && [ "$ch" -ge "$1" ]; }
    e2e_wait_for 5 pointer_at_least $((28 * s)) || e2e_fail "scale $s: the link pointer is ${cw}x$ch"
    echo "scale $s: link pointer ${cw}x$ch"

    tab() { # index, name, then its rectangle in twips
        click_twips "$main" "$s" "${@:3}"
        e2e_wait_for 5 e2e_tab_is "$main" "$1" "$s" || e2e_fail "scale $s: the $2 tab did not open"
        [ -z "$2" ] || shoot "$main" "$2" "$s"
    }
    tab 1 alarms 998 30 949 330
    tab 2 stopwatch 1958 30 949 330
    tab 3 eggtimer 2922 30 949 330
    tab 1 "" 998 30 949 330
    dialog "$main" "$s" "Set Alarm" setalarm 405 2100 1485 375
    dialog "$main" "$s" "Tickwell Options" options 60 2670 885 375
    dialog "$main" "$s" "About Tickwell" about 1985 2670 885 375
    dialog "$main" "$s" "Help - Tickwell" help 1015 2670 885 375
    kill "$pid"
    wait "$pid" 2>/dev/null || true

    popup "$s" popup "Buy eggs, jam and pepper"
    popup "$s" longpopup "Take the long yellow bag of grapes, a jug of juice and the spare keys[vbCrLf]to Gaby, then pay the quarterly gym fee by Friday"
    # With Snooze offered, Snooze beside OK.
    printf '[Options]\nSnooze=True\n' >"$XDG_CONFIG_HOME/TKW.ini"
    popup "$s" snooze "Buy eggs, jam and pepper"
    rm -f "$XDG_CONFIG_HOME/TKW.ini"
done

# A desktop that asks for 192 dots per inch through Xft.dpi instead: the
# same window at 2, measured against the one at 1 above.
echo "Xft.dpi: 192" | xrdb -merge
e2e_spawn "$prog/TKW"
pid=$!
main=$(e2e_wait_window Tickwell 15) || e2e_fail "Xft.dpi 192: the clock window did not appear"
read -r w h < <(size_of "$main")
[ "$w" = 520 ] && [ "$h" = 644 ] || e2e_fail "Xft.dpi 192: main window ${w}x$h"
shoot "$main" xftdpi 2
cp "$shots/main-1.png" "$shots/xftdpi-1.png"
kill "$pid"
wait "$pid" 2>/dev/null || true
xrdb -remove

# The ink of a caption: "height top bottom left right" in device pixels, the
# last four its distances from the control's edges; nothing when there is none.
ink() {
    local image=$1 x=$2 y=$3 w=$4 h=$5 crop=$E2E_TMP/crop.png bg box
    convert "$image" -crop "${w}x$h+$x+$y" +repage "$crop"
    # The commonest colour is the background. (No head: under pipefail its
    # early exit would fail the pipe.)
    bg=$(convert "$crop" -format %c histogram:info:- | awk '$1 + 0 > n {n = $1 + 0; c = $3} END {print c}')
    box=$(convert "$crop" -bordercolor "$bg" -border 1 -fuzz 30% -format %@ info:)
    echo "$box" | awk -F'[x+]' -v w="$w" -v h="$h" '$1 > 0 && $2 > 0 {
        print $2, $4 - 1, h - ($4 - 1 + $2), $3 - 1, w - ($3 - 1 + $1) }'
}

failures=0
while read -r window control left top width height inset edges; do
    [ -n "$window" ] || continue
    declare -A heights=()
    for s in 1 2; do
        image=$shots/$window-$s.png
        read -r cw ch < <(identify -format '%w %h\n' "$image")
        t=$top hh=$height
        [ "$t" -lt 0 ] && t=$((ch * 15 / s + t))
        [ "$hh" -lt 0 ] && hh=$((ch * 15 / s + hh - t))
        x0=$(($(twips $((left + inset))) * s)) x1=$(($(twips $((left + width - inset))) * s))
        y0=$(($(twips $((t + inset))) * s)) y1=$(($(twips $((t + hh - inset))) * s))
        [ "$x1" -gt "$cw" ] && x1=$cw
        read -r ih gt gb gl gr < <(ink "$image" "$x0" "$y0" $((x1 - x0)) $((y1 - y0))) || true
        if [ -z "${ih:-}" ]; then
            echo "FAIL $window $control at $s: no ink" >&2
            failures=$((failures + 1))
            continue
        fi
        heights[$s]=$ih
        echo "$window $control at $s: ink $ih px high; room above $gt, below $gb, left $gl, right $gr"
        touching=
        [[ $edges == *t* ]] && [ "$gt" -le 0 ] && touching+=" top"
        [[ $edges == *b* ]] && [ "$gb" -le 0 ] && touching+=" bottom"
        [[ $edges == *l* ]] && [ "$gl" -le 0 ] && touching+=" left"
        [[ $edges == *r* ]] && [ "$gr" -le 0 ] && touching+=" right"
        if [ -n "$touching" ]; then
            echo "FAIL $window $control at $s: the caption touches its edge:$touching" >&2
            failures=$((failures + 1))
        fi
        ih=
    done
    if [[ $edges != *m* ]] && [ -n "${heights[1]:-}" ] && [ -n "${heights[2]:-}" ] \
        && [ $((heights[2] * 10)) -lt $((heights[1] * 17)) ]; then
        echo "FAIL $window $control: ${heights[1]} px at 1, ${heights[2]} px at 2" >&2
        failures=$((failures + 1))
    fi
    unset heights
done <<<"$CAPTIONS"
[ "$failures" = 0 ] || e2e_fail "$failures caption checks failed"
echo PASS
