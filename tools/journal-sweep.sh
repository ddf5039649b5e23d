#!/usr/bin/env bash
# Runs the journal property session for a range of seeds, several at a time, and
# lists the seeds that fail: tools/journal-sweep.sh BUILD_DIR FIRST LAST STEPS [JOBS]
# (a fast build is best: -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIGURA_SANITIZE=OFF).
# Each run is held to 4 GB of address space; its output goes to BUILD_DIR/sweep/.
set -uo pipefail
build=$(cd "$1" && pwd) first=$2 last=$3 steps=$4 jobs=${5:-6}
out="$build/sweep/$steps"
mkdir -p "$out"
rm -f "$out"/*.log
export QT_QPA_PLATFORM=offscreen FIGURA_JOURNAL_STEPS=$steps
run() {
    (ulimit -v 4000000
     FIGURA_JOURNAL_SEED=$1 "$build/tests/test_interaction" --gtest_filter='JournalProperty.*' >"$out/$1.log" 2>&1) ||
        echo "$1"
}
export -f run
export build out
start=$(date +%s)
failed=$(seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'run {}' | sort -n)
echo "steps $steps, seeds $first-$last: $(echo -n "$failed" | grep -c .) failed in $(($(date +%s) - start)) s"
[ -n "$failed" ] && echo "failed:" $failed
[ -z "$failed" ]
