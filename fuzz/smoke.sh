#!/usr/bin/env bash
# Runs every fuzz target for a while (60 s each unless given): fuzz/smoke.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
fuzz/build.sh
mkdir -p build/fuzz/logs
for target in load paste archive expr; do
  log=build/fuzz/logs/smoke-$target.log
  status=0
  fuzz/run.sh "$target" "$seconds" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "fuzz smoke: $target failed (status $status); the input is in build/fuzz/artifacts/$target" >&2
    exit "$status"
  fi
  grep -E '^#[0-9]+.*(cov|DONE)|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | tail -n 5
done
echo "fuzz smoke: every target ran $seconds s clean"
