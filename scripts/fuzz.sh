#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time each, from a seed corpus made from the
# game's real files, and prints the executions per target. Fails when any target finds a crash.
#   scripts/fuzz.sh BUILD_DIR SECONDS
set -u
build=${1:-build/fuzz}
seconds=${2:-20}
status=0
summary=""
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz (build them with: cmake --build --preset fuzz --target fuzz_all)" >&2
    exit 1
fi
for target in "${targets[@]}"; do
    name=$(basename "$target")
    seeds="$build/seeds/$name"
    corpus="$build/corpus/$name"
    crashes="$build/crashes"
    mkdir -p "$seeds" "$corpus" "$crashes"
    if ! "$target" --write-seeds="$seeds" > "$build/$name.seeds.log" 2>&1; then
        echo "$name: could not write its seeds (see $build/$name.seeds.log)" >&2
        status=1
        continue
    fi
    echo "== $name: ${seconds} s from $(ls "$seeds" | wc -l) seed file(s)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/$name-" "$corpus" "$seeds" > "$build/$name.log" 2>&1
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$' | tail -1)
    if [ $rc -ne 0 ]; then
        echo "$name: FAILED (exit $rc); see $build/$name.log and $crashes" >&2
        tail -30 "$build/$name.log" >&2
        status=1
    fi
    summary+=$(printf '%-22s %10s executions in %s s%s' "$name" "${runs:-?}" "$seconds" "$([ $rc -ne 0 ] && echo '  FAILED')")$'\n'
done
echo
echo "fuzz summary"
printf '%s' "$summary"
exit $status
