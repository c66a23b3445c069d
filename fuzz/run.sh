#!/bin/sh
# Builds the fuzz targets with clang (into build-fuzz/) and runs each for
# FUZZ_SECONDS (default 60). New inputs go to build-fuzz/corpus/<target>/,
# crashes to build-fuzz/crashes/; copy a crash into fuzz/corpus/<target>/
# once fixed, so the replay test keeps it fixed. Prints the executions of
# each target and their total.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-6}

CC=clang-14 CXX=clang++-14 cmake -S "$ROOT/fuzz" -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$OUT" -j"$JOBS"

total=0
failed=""
mkdir -p "$OUT/crashes"
for target in scene level build script; do
    mkdir -p "$OUT/corpus/$target"
    log="$OUT/$target.log"
    # -rss_limit_mb guards against inputs that blow up memory; the timeout
    # flags an input that hangs.
    if "$OUT/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$OUT/crashes/$target-" \
        "$OUT/corpus/$target" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
        :
    else
        failed="$failed $target"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=${runs:-0}
    total=$((total + runs))
    echo "fuzz $target: $runs executions in ${SECONDS_EACH} s$( [ -n "$failed" ] && case " $failed " in *" $target "*) echo ' - FAILED, see '"$log";; esac)"
done
echo "fuzz: $total executions in all"
if [ -n "$failed" ]; then
    echo "fuzz: failures in:$failed (inputs in $OUT/crashes/)"
    exit 1
fi
