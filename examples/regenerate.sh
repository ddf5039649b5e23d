#!/usr/bin/env bash
# Makes every drawing in this folder again from its script:
#   examples/regenerate.sh
# Each NAME.txt saves NAME.FIR and exports NAME.svg beside itself.
set -euo pipefail
cd "$(dirname "$0")"
for script in *.txt; do
  ../run.sh --run "$PWD/$script"
done
