#!/usr/bin/env bash
# Runs one fuzz target on a scratch copy of its committed corpus:
#   fuzz/run.sh TARGET SECONDS [libFuzzer options…]
# TARGET is load, paste, archive or expr. It builds in build/fuzz (or $FIGURA_FUZZ_BUILD);
# inputs that fail are kept in its artifacts/TARGET; new corpus inputs are dropped
# at the end unless FIGURA_FUZZ_KEEP=1 (their folder is printed). Exit status:
# libFuzzer's (0 clean).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh load|paste|archive|expr SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
case "$target" in
  load|paste|archive|expr) ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac

fuzz/build.sh "$target"
build=${FIGURA_FUZZ_BUILD:-build/fuzz}

work=$(mktemp -d "${TMPDIR:-/tmp}/figura-fuzz-$target.XXXXXX")
if [ "${FIGURA_FUZZ_KEEP:-0}" != 1 ]; then
  trap 'rm -rf "$work"' EXIT
fi
cp fuzz/corpus/"$target"/* "$work"/
artifacts="$PWD/$build/artifacts/$target"
mkdir -p "$artifacts"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# Drawings and clipboard blocks up to 16 KiB; expressions a little over the longest
# text the compiler takes; archive streams up to 80 000 bytes, so
# that the 32-bit string lengths are reached. Any single allocation of 16 MiB or
# more, a process above 1 GiB or an input that takes 10 s is a failure. The targets
# themselves also fail when reading an input grows the heap by more than 64 bytes
# per input byte plus 64 KiB.
max_len=16384
[ "$target" = archive ] && max_len=80000
[ "$target" = expr ] && max_len=4200
echo "fuzzing $target for $seconds s; corpus copy in $work"
status=0
"$build/fuzz_$target" "$work" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
  -malloc_limit_mb=16 -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" || status=$?
echo "fuzz $target: corpus of $(ls "$work" | wc -l) inputs, exit status $status"
exit $status
