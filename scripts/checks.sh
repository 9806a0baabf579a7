#!/usr/bin/env bash
# The robustness checks: the whole test suite built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every libFuzzer target
# for a bounded time (TKW_FUZZ_SECONDS, 20 by default) from its seed corpus.
# Builds into build-checks/ (or $TKW_CHECKS_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TKW_CHECKS_BUILD_DIR:-build-checks}
seconds=${TKW_FUZZ_SECONDS:-20}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
# Leaks of system libraries that are not ours to fix; every run below, the
# desktop tests' programs included, reads the same list.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DTKW_SANITIZE=ON -DTKW_FUZZ=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"

work=$(mktemp -d)
trap '[ -n "${TKW_KEEP_FUZZ:-}" ] || rm -rf "$work"' EXIT
for fuzzer in "$build_dir"/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] && [ -f "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    mkdir -p "$work/$name"
    asan=$ASAN_OPTIONS
    # This one keeps one application object, and the font cache with it,
    # alive on purpose for all inputs.
    [ "$name" = fuzz_popuptext ] && asan=abort_on_error=1:detect_leaks=0
    echo "Fuzzing $name for $seconds s"
    ASAN_OPTIONS=$asan QT_QPA_PLATFORM=offscreen "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$name-" "$work/$name" "fuzz/corpus/$name" 2>"$work/$name.log" \
        || { tail -60 "$work/$name.log"; echo "$name found a failing input"; exit 1; }
    grep -E "^stat::number_of_executed_units" "$work/$name.log" || true
done
