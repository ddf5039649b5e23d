#!/usr/bin/env bash
# Makes the manual's pictures again from the scripts in scripts/:
#   docs/manual/regenerate.sh
# Each scripts/NAME.txt exports pictures/NAME.png as printed; the page around the
# drawing is then cut away (ImageMagick's convert), leaving a small white margin.
set -euo pipefail
cd "$(dirname "$0")"
for script in scripts/*.txt; do
  ../../run.sh --run "$PWD/$script" > /dev/null
  name=$(basename "$script" .txt)
  convert "pictures/$name.png" -trim +repage -bordercolor white -border 16 "pictures/$name.png"
done
