#!/usr/bin/env bash
# Installs clang and the sanitizer runtimes when missing and builds the fuzz targets
# in build/fuzz (or $FIGURA_FUZZ_BUILD): fuzz/build.sh [target…] (all four by
# default). The other fuzz scripts call it first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-deps.sh
# clang's libFuzzer, ASan and UBSan runtimes; llvm for readable stack traces.
figura_ensure_packages "${FIGURA_PACKAGES[@]}" clang libclang-rt-14-dev llvm

build=${FIGURA_FUZZ_BUILD:-build/fuzz}
# Two runs started together must not build in the same folder at once.
mkdir -p "$build"
exec 9>"$build/.build-lock"
flock 9
if [ ! -f "$build/build.ninja" ]; then
  cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++
fi
targets=()
for t in "${@:-load paste archive expr}"; do
  for name in $t; do targets+=("fuzz_$name"); done
done
cmake --build "$build" -j"${FIGURA_BUILD_JOBS:-2}" --target "${targets[@]}"
