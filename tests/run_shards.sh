#!/usr/bin/env bash
# Runs every GoogleTest binary of a build in a few processes each (GoogleTest's shards), where
# ctest starts one process per test: in the sanitizer build each process start registers and at
# exit scans the sanitizers' large tables, most of a short test's time. No more than SHARDS
# processes run at once, all binaries together: more would starve tests of the time that cameras
# and plugins count (time-outs of a second or two), most of all on a machine busy already.
# Any failure, sanitizer report or time-out fails the run and prints the shard's log; each
# binary's line counts the tests that passed and those that failed.
#     tests/run_shards.sh BUILD [SHARDS]  (SHARDS: CTEST_PARALLEL_LEVEL, or the number of cores)
set -euo pipefail
build=$(cd "$1" && pwd)
shards=${2:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}
# The binaries with the longest shards first, so that the last ones to end are short.
binaries=(plugin_tests unit_tests plugin_host_tests concurrency_tests conformance_tests)

logs="$build/shard-logs"
rm -rf "$logs"
mkdir -p "$logs"

# Runs one shard in ctest's working directory for these tests; a shard that hangs is stopped.
# Its exit status goes to a file beside its log.
run_shard()
{
    local binary=$1 index=$2 status=0
    (cd "$build/tests" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index \
        timeout 900 "./$binary") >"$logs/$binary-$index.log" 2>&1 </dev/null || status=$?
    echo "$status" >"$logs/$binary-$index.status"
}

running=0
for binary in "${binaries[@]}"; do
    for ((i = 0; i < shards; ++i)); do
        if ((running == shards)); then
            wait -n
            running=$((running - 1))
        fi
        run_shard "$binary" "$i" &
        running=$((running + 1))
    done
done
wait

# The number in the log's first line matching the pattern, 0 without such a line.
number() { grep -a -m 1 -o -E "$1" "$log" | grep -o '[0-9]*$' || echo 0; }
# How many of the log's lines match the pattern.
lines() { grep -a -c -E "$1" "$log" || true; }

failed_shards=0
for binary in "${binaries[@]}"; do
    passed=0
    failed=0
    for ((i = 0; i < shards; ++i)); do
        log="$logs/$binary-$i.log"
        status=$(cat "$logs/$binary-$i.status")
        stopped=""
        if grep -a -q -E '^\[==========\] .* ran\.' "$log"; then
            passed=$((passed + $(number '^\[  PASSED  \] [0-9]+')))
            failed=$((failed + $(number '^\[  FAILED  \] [0-9]+')))
        else
            # Stopped before its end (a crash, a sanitizer report, the time-out): the test it
            # was in failed too.
            stopped="; stopped before its end"
            test=$(grep -a -o -E '^\[ RUN      \] .*' "$log" | tail -1 | cut -c 14- || true)
            stopped+=${test:+ in $test}
            passed=$((passed + $(lines '^\[       OK \] ')))
            failed=$((failed + $(lines '^\[  FAILED  \] .* \([0-9]+ ms\)$') + 1))
        fi
        if [[ "$status" != 0 || -n "$stopped" ]]; then
            failed_shards=$((failed_shards + 1))
            echo "$binary, shard $((i + 1)) of $shards: FAILED, exit status $status" \
                "(log: $log)$stopped"
            grep -a -E '^\[  FAILED  \]|ERROR: AddressSanitizer|runtime error|SUMMARY' "$log" \
                | head -20 || true
        fi
    done
    echo "$binary: $passed passed, $failed failed, in $shards processes"
done
((failed_shards == 0))
