#!/usr/bin/env bash
# Runs every GoogleTest binary of a build in a few processes each (GoogleTest's shards), all at
# once, where ctest starts one process per test: in the sanitizer build each process start
# registers and at exit scans the sanitizers' large tables, most of a short test's time.
# Any failure, sanitizer report or time-out fails the run and prints the shard's log.
#     tests/run_shards.sh BUILD [SHARDS]      (SHARDS: the number of cores by default)
set -euo pipefail
build=$(cd "$1" && pwd)
shards=${2:-$(nproc)}
binaries=(unit_tests plugin_tests plugin_host_tests concurrency_tests conformance_tests)

logs="$build/shard-logs"
rm -rf "$logs"
mkdir -p "$logs"
declare -A pids
for binary in "${binaries[@]}"; do
    for ((i = 0; i < shards; ++i)); do
        # ctest's working directory for these tests; a shard that hangs is stopped.
        (cd "$build/tests" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
            timeout 900 "./$binary") >"$logs/$binary-$i.log" 2>&1 </dev/null &
        pids[$binary-$i]=$!
    done
done

failed=0
for binary in "${binaries[@]}"; do
    passed=0
    for ((i = 0; i < shards; ++i)); do
        log="$logs/$binary-$i.log"
        if wait "${pids[$binary-$i]}"; then
            count=$(grep -a -o '^\[  PASSED  \] [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
            passed=$((passed + count))
        else
            failed=$((failed + 1))
            echo "$binary, shard $((i + 1)) of $shards: FAILED (log: $log)"
            grep -a -E '^\[  FAILED  \]|ERROR: AddressSanitizer|runtime error|SUMMARY' "$log" \
                | head -20 || true
        fi
    done
    echo "$binary: $passed tests passed in $shards processes"
done
((failed == 0))
