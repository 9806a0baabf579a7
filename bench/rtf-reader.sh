#!/usr/bin/env bash
# How long the help file takes to read: the shipped TKWHelp.rtf, made-up
# word-processor files of 1 and 10 MB, and a 10 MB picture; reading alone, then
# reading and laying out at the Help window's text width. Needs no display.
# Prints a Markdown section; run-all.sh collects it into RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/..
bin=${TKW_BIN_DIR:-$src/build/bin}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR=$tmp

g++ -std=c++20 -O2 -fPIC -DQT_NO_KEYWORDS -o "$tmp/rtfbench" -I"$src/clock/windows" \
    "$here/tools/rtfbench.cpp" "$src/clock/windows/RtfReader.cpp" $(pkg-config --cflags --libs Qt6Gui)

# The shipped help's header, then its paragraphs over and over to the size wanted.
sed -n '/\\pard/,$p' "$bin/TKWHelp.rtf" | sed '$d' >"$tmp/body"
make_big() { # bytes out
    local reps=$(($1 / $(stat -c %s "$tmp/body") + 1))
    { head -3 "$bin/TKWHelp.rtf"; for _ in $(seq "$reps"); do cat "$tmp/body"; done; echo '}'; } >"$2"
}
make_big 1000000 "$tmp/1mb.rtf"
make_big 10000000 "$tmp/10mb.rtf"
# A picture of 10 MB, which the reader passes over.
{ printf '{\\rtf1 Before{\\pict\\pngblip '; head -c 10000000 /dev/zero | tr '\0' 'a'; printf '}after.\\par}'; } >"$tmp/pict.rtf"

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() { # label file runs
    "$tmp/rtfbench" "$2" "$3" >"$tmp/times"
    local r a kb
    r=$(cut -d' ' -f1 "$tmp/times" | median)
    a=$(cut -d' ' -f2 "$tmp/times" | median)
    kb=$(( $(stat -c %s "$2") / 1024 ))
    echo "| $1 | $kb KiB | $3 | $r ms | $a ms |"
}

echo "## Help file reader"
echo
echo "| File | Size | Runs | Read (median) | Read and lay out (median) |"
echo "|---|---|---|---|---|"
row "TKWHelp.rtf" "$bin/TKWHelp.rtf" 50
row "made-up, 1 MB" "$tmp/1mb.rtf" 5
row "made-up, 10 MB" "$tmp/10mb.rtf" 3
row "10 MB picture" "$tmp/pict.rtf" 3
echo
echo "Goal: the shipped help well under 50 ms, so the Help window opens at once."
