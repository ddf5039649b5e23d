#!/usr/bin/env bash
# Rewrites the seeds made from the test fixtures in the committed corpus (inputs
# that once failed, named found-*, stay): fuzz/make-corpus.sh
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz/build.sh
for target in load paste archive; do
  FIGURA_FUZZ_WRITE_SEEDS="$PWD/fuzz/corpus/$target" QT_QPA_PLATFORM=offscreen build/fuzz/fuzz_"$target"
  echo "$target: $(ls fuzz/corpus/"$target" | wc -l) seeds"
done
