#!/usr/bin/env bash
# Builds Figura with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test: ./test.sh [ctest arguments]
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
cd "$build"
exec ctest --output-on-failure -j2 "$@"
