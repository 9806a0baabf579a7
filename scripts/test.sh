#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite, then the
# same suite under the sanitizers and the fuzzers (scripts/checks.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir "${TKW_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
# TKW_TEST_QUICK=1 leaves out the sanitizer build and the fuzzers.
if [ -z "${TKW_TEST_QUICK:-}" ]; then
    bash scripts/checks.sh
fi
