#!/usr/bin/env bash
# The library search path (RPATH and RUNPATH) of each program and module in a
# program folder holds only absolute folders and $ORIGIN. An empty entry is
# the working folder, a relative one is found from it: a program started from
# a folder holding, say, a libxcb.so.1 would load that.
#
#   search_paths.sh PROGRAM_FOLDER
set -euo pipefail
folder=$1
failures=0
files=("$folder/TKW" "$folder/klaxor" "$folder"/modules/*.so)
for file in "${files[@]}"; do
    if [ ! -f "$file" ]; then
        echo "FAIL: $file is missing"
        failures=$((failures + 1))
        continue
    fi
    dynamic=$(readelf -d "$file") || { echo "FAIL: readelf -d $file"; failures=$((failures + 1)); continue; }
    # Lines like: 0x...1d (RUNPATH)  Library runpath: [/a:$ORIGIN]
    paths=$(sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\1 \2/p' <<<"$dynamic")
    bad=
    while read -r kind list; do
        [ -n "$kind" ] || continue
        # A leading, trailing or doubled colon is an empty entry too.
        IFS=: read -r -a entries <<<"$list:x"
        for entry in "${entries[@]:0:${#entries[@]}-1}"; do
            case $entry in
            '$ORIGIN' | '${ORIGIN}') ;;
            /*) ;;
            *) bad="$bad $kind [$list] holds '${entry}';" && break ;;
            esac
        done
    done <<<"$paths"
    if [ -n "$bad" ]; then
        echo "FAIL: $(basename "$file"):$bad"
        failures=$((failures + 1))
    else
        echo "ok: $(basename "$file")${paths:+: $paths}"
    fi
done

# And as the loader sees it: started from a folder holding a libxcb.so.1 (both
# programs need one) that only leaves a mark, neither program takes it. With
# no display they end at once, after the loader's work.
if command -v cc >/dev/null; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/tkw-search-paths.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    printf '%s\n' '#include <unistd.h>' '#include <fcntl.h>' \
        '__attribute__((constructor)) static void mark(void) { close(open("taken", O_CREAT | O_WRONLY, 0600)); }' \
        >"$work/mark.c"
    cc -shared -fPIC -o "$work/libxcb.so.1" "$work/mark.c"
    for program in TKW klaxor; do
        rm -f "$work/taken"
        (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$folder/$program" >/dev/null 2>&1) || true
        if [ -e "$work/taken" ]; then
            echo "FAIL: $program loaded libxcb.so.1 from the working folder"
            failures=$((failures + 1))
        else
            echo "ok: $program takes no library from the working folder"
        fi
    done
fi
[ "$failures" -eq 0 ]
