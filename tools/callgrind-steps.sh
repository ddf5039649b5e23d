#!/usr/bin/env bash
# Counts the instructions of one drag step and of one drawing read, for comparing a
# change with the tree before it on a shared machine where timings wander:
#   tools/callgrind-steps.sh BENCH_BUILD_DIR
# BENCH_BUILD_DIR is an optimised build with the benchmarks (see bench/README.md).
#
# Drag: BM_DragStarHub/10000, collecting only inside the view's mouse-move and paint
# handlers. It runs twice, once of 5 and once of 45 moves (FIGURA_BENCH_STEPS), so
# that the set-up paints cancel out: per step = the difference / 40. Read: BM_ReadDrawing100kFromMemory, collecting inside
# CSlateDoc::Serialize; per read = instructions / calls (every call reads the same file).
set -euo pipefail
build=${1:?usage: tools/callgrind-steps.sh BENCH_BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/figura-callgrind.XXXXXX")
trap 'rm -rf "$work"' EXIT

# total Ir and the calls of FUNCTION in a callgrind output file
count() {
    awk -v fn="$2" '
        /^totals:/ { total = $2 }
        # a name is given once, at its first fn= or cfn=, then only its number
        /^c?fn=/ {
            id = $1; sub(/^c?fn=/, "", id)
            name = $0; sub(/^c?fn=\([0-9]+\) ?/, "", name)
            if (name != "") names[id] = name
            if ($0 ~ /^cfn=/) callee = names[id]
        }
        /^calls=/ { if (index(callee, fn)) { split($1, c, "="); calls += c[2] } }
        END { print total, calls }' "$1"
}

run() { # OUT FILTER STEPS PROGRAM TOGGLES...
    local out=$1 filter=$2 steps=$3 program=$4
    shift 4
    local toggles=()
    for t in "$@"; do toggles+=("--toggle-collect=$t"); done
    FIGURA_BENCH_STEPS=$steps valgrind --tool=callgrind --callgrind-out-file="$out" "${toggles[@]}" \
        "$build/bench/$program" --benchmark_filter="$filter" --benchmark_min_time=0.01 \
        >/dev/null 2>&1
}

move='CSlateView::mouseMoveEvent(QMouseEvent*)'
paint='CSlateView::paintEvent(QPaintEvent*)'
run "$work/short" 'BM_DragStarHub/10000/' 5 bench_view "$move" "$paint"
run "$work/long" 'BM_DragStarHub/10000/' 45 bench_view "$move" "$paint"
read -r irShort _ < <(count "$work/short" "$move")
read -r irLong _ < <(count "$work/long" "$move")

serialize='CSlateDoc::Serialize(CArchive&)'
run "$work/read" 'BM_ReadDrawing100kFromMemory' '' bench_file "$serialize"
read -r irRead reads < <(count "$work/read" "$serialize")
if [ -z "$irShort" ] || [ -z "$irLong" ] || [ -z "$reads" ] || [ "$reads" = 0 ]; then
    echo "a benchmark did not run under callgrind (drag $irShort, $irLong; reads $reads)" >&2
    exit 1
fi
echo "BM_DragStarHub/10000: $(( (irLong - irShort) / 40 )) instructions a step"
echo "BM_ReadDrawing100kFromMemory: $(( irRead / reads )) instructions a read ($reads reads)"
