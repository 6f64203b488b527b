#!/usr/bin/env bash
# Builds the suite with sanitizers in its own folder and runs it:
#   bash scripts/sanitize.sh thread                 (data races: the start-up upgrade thread)
#   bash scripts/sanitize.sh address,undefined      (memory errors and undefined behaviour)
# Extra arguments go to ctest (for example -R engine).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: sanitize.sh thread|address,undefined [ctest arguments]}
shift
bash scripts/setup-deps.sh
dir="build-san-${kind//,/-}"
BUILD_DIR="$dir" bash scripts/build.sh -DQUORVANTA_SANITIZE="$kind" -DQUORVANTA_BUILD_BENCH=OFF
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
