#!/usr/bin/env bash
# Builds an optimised Figura and starts it: ./run.sh [drawing.FIR], or with
# --dump, --export or --run (see README.md). The program runs in the caller's
# folder, so paths are taken as given; whatever the set-up and the build print
# goes to standard error, so standard output carries only what the program prints.
# FIGURA_BUILD_DIR names another build folder to use (the tests use their own).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
build="${FIGURA_BUILD_DIR:-$root/build/release}"
{
  source "$root/tools/ensure-deps.sh"
  figura_ensure_packages "${FIGURA_PACKAGES[@]}"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIGURA_TESTS=OFF -DFIGURA_BENCH=OFF
  fi
  cmake --build "$build" --target figura
} >&2
exec "$build/figura" "$@"
