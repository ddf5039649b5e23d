#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of Figura: the example drawing of a
# triangle's altitudes (examples/altitudes.txt makes it) on a 1024 x 768 virtual screen,
# scrolled a little so the rulers show it. Needs xvfb, xdotool and ImageMagick:
#   docs/screenshot.sh [path/to/figura]
set -euo pipefail
cd "$(dirname "$0")/.."
figura=$(realpath "${1:-build/release/figura}")
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
XDG_CONFIG_HOME=$settings xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$0" examples/altitudes.FIR & pid=$!
  sleep 4
  xdotool key shift                      # the start-up picture goes
  sleep 0.5
  xdotool mousemove 950 698 click --repeat 6 --delay 80 1   # scroll right ...
  xdotool mousemove 964 684 click --repeat 6 --delay 80 1   # ... and down
  xdotool mousemove 1000 20
  sleep 1
  import -window root -crop 922x692+51+37 +repage docs/screenshot.png
  kill $pid' "$figura"
