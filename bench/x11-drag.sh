#!/usr/bin/env bash
# Drags the hub of a star (a free hub, N points around it, N spokes and their
# midpoints) with real X11 mouse events under Xvfb and reads each program's CPU time
# from /proc: Figura, and Kig beside it when it is installed.
#
#   bench/x11-drag.sh [N ...]        (default: 5000 10000)
#
# FIGURA_X11_DRAG_ONLY=1 leaves Kig out.
# Builds an optimised Figura in build/bench when it is missing. Per program and N it
# prints the CPU per mouse move (press, 100 moves 10 ms apart), the time from the
# release until the program settled, the CPU from starting it until its window is
# painted and idle, and its resident memory. Before it prints a figure it checks that
# the hub really moved, and for Figura that every midpoint followed (the drawing saved
# after the drag) and that the screen after the release equals a fresh repaint (F5).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${FIGURA_X11_DRAG_INNER:-}" ]; then
  source "$root/tools/ensure-deps.sh"
  figura_ensure_packages "${FIGURA_PACKAGES[@]}" xvfb xauth xdotool imagemagick
  build="$root/build/bench"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIGURA_TESTS=OFF
  fi
  cmake --build "$build" --target figura bench_star
  export FIGURA_X11_DRAG_INNER=1
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi

build="$root/build/bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(5000 10000)
moves=100

# cpu_of PID sets CPU to the CPU time of every thread of the process (ns), clock sets
# NOW (ns): bash built-ins only, no process started, so polling every 5 ms costs next
# to nothing.
cpu_of() {
  local f v rest
  CPU=0
  for f in /proc/"$1"/task/*/schedstat; do
    # threads come and go while the glob is read: a vanished one just counts no more
    { read -r v rest <"$f"; } 2>/dev/null && CPU=$((CPU + v))
  done
}
clock() { NOW=${EPOCHREALTIME/[.,]/}000; }

# Waits until the process has been idle for 300 ms (a timer now and then that takes
# under 0.2 ms does not count as work); sets WORKED to when it last worked (ns).
wait_idle() {
  local pid=$1 last
  cpu_of "$pid"; last=$CPU
  clock; WORKED=$NOW
  while [ -d /proc/"$pid" ]; do
    sleep 0.005
    cpu_of "$pid"; clock
    if [ $((CPU - last)) -gt 200000 ]; then
      WORKED=$NOW
    elif [ $((NOW - WORKED)) -gt 300000000 ]; then
      return
    fi
    last=$CPU
  done
}

# After the release: sets SETTLED to when the process last worked hard (over 1 ms of
# CPU in a 5 ms poll), once 100 ms have passed without that. Its 150 ms idle update
# of the menus and buttons takes well under that and does not count.
wait_settled() {
  local pid=$1 last
  cpu_of "$pid"; last=$CPU
  clock; SETTLED=$NOW
  while [ -d /proc/"$pid" ]; do
    sleep 0.005
    cpu_of "$pid"; clock
    if [ $((CPU - last)) -gt 1000000 ]; then
      SETTLED=$NOW
    elif [ $((NOW - SETTLED)) -gt 100000000 ]; then
      return
    fi
    last=$CPU
  done
}

# Centre of the pure red pixels (the hub) in the canvas part of a screenshot.
find_hub() {
  convert "$1" -crop 1100x780+150+150 +repage -fuzz 3% -fill black +opaque "#ff0000" -format "%@" info: 2>/dev/null |
    awk -F'[x+]' '$1 > 0 && $1 < 30 && $2 < 30 {printf "%d %d\n", 150 + $3 + $1 / 2, 150 + $4 + $2 / 2}'
}

# Our start-up picture shows above the main window until a key is pressed: wait for
# both windows (the picture comes first), press Shift, wait until one is left.
dismiss_splash() {
  local pid=$1 i
  for ((i = 0; i < 50; i++)); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
  xdotool key shift
  for ((i = 0; i < 150; i++)); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -le 1 ] && break
    sleep 0.1
  done
}

declare -A per_move
fail=0

measure() {  # name N file command...
  local name=$1 n=$2 file=$3
  shift 3
  local pid
  "$@" "$file" >"$work/$name.log" 2>&1 &
  pid=$!
  if ! xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1; then
    echo "$name N=$n: no window" >&2; fail=1; return
  fi
  dismiss_splash "$pid"
  wait_idle "$pid"
  local win
  win=$(xdotool search --onlyvisible --pid "$pid" | tail -n 1)
  # ours fits itself to the screen; the other opens small
  [ "$name" = figura ] || xdotool windowmove "$win" 0 0 windowsize "$win" 1400 1000
  sleep 1
  wait_idle "$pid"
  local open_ns rss
  cpu_of "$pid"; open_ns=$CPU
  rss=$(awk '/VmRSS/ {print $2}' /proc/"$pid"/status)
  import -window root "$work/before.png"
  local hub hx hy
  hub=$(find_hub "$work/before.png")
  # our hub lies under its spokes: it is where the same window shows it without them
  [ "$name" = figura ] && hub=${figura_hub:-$hub}
  if [ -z "$hub" ]; then
    echo "$name N=$n: hub not found on the screen" >&2; fail=1; kill "$pid"; wait "$pid" 2>/dev/null || true; return
  fi
  read -r hx hy <<<"$hub"
  # a click selects the hub (and its figure), the press then drags it
  xdotool mousemove "$hx" "$hy" click 1
  sleep 1.5   # well apart from the press, which must not make a double click
  wait_idle "$pid"
  local path=(mousedown 1)
  for ((i = 1; i <= moves; i++)); do
    path+=(mousemove $((hx + i)) $((hy + i / 2)) sleep 0.01)
  done
  local c0 c1 c2 released idle_at
  cpu_of "$pid"; c0=$CPU
  xdotool "${path[@]}"
  wait_idle "$pid"
  cpu_of "$pid"; c1=$CPU
  clock; released=$NOW
  xdotool mouseup 1
  wait_settled "$pid"; idle_at=$SETTLED
  cpu_of "$pid"; c2=$CPU
  wait_idle "$pid"
  local moved ok=1 tries
  for ((tries = 0; tries < 5; tries++)); do  # the X server may still be drawing
    import -window root "$work/after.png"
    moved=$(find_hub "$work/after.png")
    [ -n "$moved" ] && break
    sleep 1
  done
  [ "$name" = figura ] && moved="$((hx + moves)) $((hy + moves / 2))"  # checked in the saved drawing
  local ex=$((hx + moves)) ey=$((hy + moves / 2)) mx my
  read -r mx my <<<"${moved:-0 0}"
  if [ $((mx - ex)) -lt -2 ] || [ $((mx - ex)) -gt 2 ] || [ $((my - ey)) -lt -2 ] || [ $((my - ey)) -gt 2 ]; then
    echo "$name N=$n: the hub is at ($mx, $my) after the drag, expected ($ex, $ey)" >&2; ok=0
  fi
  if [ "$name" = figura ]; then
    xdotool key F5
    sleep 0.5; wait_idle "$pid"
    import -window root "$work/repaint.png"
    local diff
    diff=$(compare -metric AE "$work/after.png" "$work/repaint.png" null: 2>&1 || true)
    if [ "$diff" != 0 ]; then
      echo "$name N=$n: $diff pixels differ from a fresh repaint after the release" >&2; ok=0
    fi
    xdotool key ctrl+s
    sleep 0.5; wait_idle "$pid"
    if ! "$build/bench/bench_star" check "$file" >"$work/check.txt" 2>/dev/null; then
      echo "$name N=$n: not every midpoint followed the hub: $(cat "$work/check.txt")" >&2; ok=0
    elif ! grep -q "hub $((400 + moves)) $((400 + moves / 2)) " "$work/check.txt"; then
      echo "$name N=$n: the saved hub is not where the drag left it: $(cat "$work/check.txt")" >&2; ok=0
    fi
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if [ -n "${FIGURA_X11_DRAG_KEEP:-}" ]; then
    mkdir -p "$FIGURA_X11_DRAG_KEEP"
    cp "$work"/*.png "$FIGURA_X11_DRAG_KEEP"/ 2>/dev/null || true
    for f in "$FIGURA_X11_DRAG_KEEP"/{before,after,repaint}.png; do
      [ -f "$f" ] && mv "$f" "${f%.png}-$name-$n.png"
    done
  fi
  if [ $ok = 0 ]; then fail=1; return; fi
  local ms_move settle after open
  ms_move=$(awk -v a="$c0" -v b="$c1" -v m=$moves 'BEGIN {printf "%.2f", (b - a) / m / 1e6}')
  settle=$(awk -v a="$released" -v b="$idle_at" 'BEGIN {v = (b - a) / 1e6; printf "%.0f", v < 0 ? 0 : v}')
  after=$(awk -v a="$c1" -v b="$c2" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
  open=$(awk -v a="$open_ns" 'BEGIN {printf "%.2f", a / 1e9}')
  per_move[$name.$n]=$ms_move
  printf "%-7s %6d %14s %12s %12s %12s %9d\n" "$name" "$n" "$ms_move" "$settle" "$after" "$open" $((rss / 1024))
}

cd "$work"
printf 'Kig settings live in %s for this run only.\n' "$work/config"
mkdir -p "$work/config"
printf '[TipOfDay]\nRunOnStart=false\n' >"$work/config/kigrc"
printf "%-7s %6s %14s %12s %12s %12s %9s\n" program N "ms CPU/move" "settled ms" "CPU after ms" "open CPU s" "RSS MB"
# Where our window shows the hub: the star without spokes, opened the same way.
"$build/bench/bench_star" write 0 "$work/star0.FIR" 2>/dev/null
"$build/figura" "$work/star0.FIR" >/dev/null 2>&1 &
calibrate=$!
xdotool search --sync --onlyvisible --pid "$calibrate" >/dev/null 2>&1 || true
dismiss_splash "$calibrate"
sleep 2
import -window root "$work/calibrate.png"
figura_hub=$(find_hub "$work/calibrate.png")
kill "$calibrate"; wait "$calibrate" 2>/dev/null || true

for n in "${sizes[@]}"; do
  "$build/bench/bench_star" write "$n" "$work/star$n.FIR" 2>/dev/null
  measure figura "$n" "$work/star$n.FIR" "$build/figura"
  if [ -z "${FIGURA_X11_DRAG_ONLY:-}" ] && command -v kig >/dev/null; then
    "$build/bench/bench_star" kig "$n" "$work/star$n.kig" 2>/dev/null
    XDG_CONFIG_HOME="$work/config" measure kig "$n" "$work/star$n.kig" kig
    if [ -n "${per_move[figura.$n]:-}" ] && [ -n "${per_move[kig.$n]:-}" ]; then
      awk -v f="${per_move[figura.$n]}" -v k="${per_move[kig.$n]}" -v n="$n" \
        'BEGIN {if (f > 0) printf "N=%d: Kig uses %.1f x the CPU per move of Figura\n", n, k / f}'
    fi
  fi
done
exit $fail
