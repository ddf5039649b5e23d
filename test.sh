#!/usr/bin/env bash
# Builds Figura with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test, then a one-minute fuzz run per target: ./test.sh [ctest arguments]
# (FIGURA_FUZZ_SMOKE=0 ./test.sh leaves the fuzzing out).
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-deps.sh
figura_ensure_packages "${FIGURA_PACKAGES[@]}"

build=build/test
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFIGURA_SANITIZE=ON
fi
cmake --build "$build"

supp="$PWD/tests/sanitizer"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
(cd "$build" && ctest --output-on-failure -j2 "$@") 2>&1 | tee "$build/ctest.log" || status=$?
[ "$status" -ne 0 ] && exit "$status"

# Then every fuzz target for a minute on its corpus (FIGURA_FUZZ_SMOKE=0 skips it).
if [ "${FIGURA_FUZZ_SMOKE:-1}" != 0 ]; then
  fuzz/smoke.sh 60
fi
# The run closes with the test summary.
grep -E '^[0-9]+% tests passed' "$build/ctest.log" | tail -n 1
