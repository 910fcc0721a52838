#!/usr/bin/env bash
# Runs the libFuzzer targets of a FUZZ build, all at once, each for SECONDS, starting from its
# seed corpus (tests/fuzz/corpus/<name>, never written to). New inputs go to
# BUILD/fuzz-corpus/<name>, a crashing input to BUILD/fuzz-artifacts/<name>-crash-...
#     tests/fuzz/run.sh BUILD SECONDS [NAME...]      (default: every target)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2

names=("$@")
if ((${#names[@]} == 0)); then
    for source in "$here"/*_fuzz.cpp; do
        name=$(basename "$source" .cpp)
        names+=("${name%_fuzz}")
    done
fi

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
declare -A pids
for name in "${names[@]}"; do
    mkdir -p "$build/fuzz-corpus/$name"
    # -timeout: one input taking longer is a finding (a hang); -rss_limit_mb: so is runaway memory.
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" \
        "$build/fuzz-corpus/$name" "$here/corpus/$name" \
        >"$build/fuzz-logs/$name.log" 2>&1 </dev/null &
    pids[$name]=$!
done

failed=0
for name in "${names[@]}"; do
    if wait "${pids[$name]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" \
            | grep -o '[0-9]*$' || echo "?")
        echo "fuzz $name: passed, $runs inputs in ${seconds}s"
    else
        failed=$((failed + 1))
        echo "fuzz $name: FAILED (log: $build/fuzz-logs/$name.log)"
        grep -E 'ERROR|fuzz check failed|SUMMARY|Test unit written|runtime error' \
            "$build/fuzz-logs/$name.log" | head -20 || true
    fi
done
echo "fuzz: $((${#names[@]} - failed)) passed, $failed failed"
((failed == 0))
