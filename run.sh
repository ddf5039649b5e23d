#!/usr/bin/env bash
# Builds an optimised Figura and starts it: ./run.sh [drawing.FIR]
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-deps.sh
figura_ensure_packages "${FIGURA_PACKAGES[@]}"

build=build/release
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIGURA_TESTS=OFF -DFIGURA_BENCH=OFF
fi
cmake --build "$build" --target figura
exec "$build/figura" "$@"
