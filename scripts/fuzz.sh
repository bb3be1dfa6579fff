#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer with undefined behaviour fatal) and runs each for
# N minutes (default 5), seeded with its corpus in the repository:
#   scripts/fuzz.sh 8            all targets, 8 minutes each
#   scripts/fuzz.sh 2 xml shx    only these targets
# New inputs go to build-fuzz/corpus/<target>, a stopping input and its log
# to build-fuzz/findings/<target>/. A target with tests/fuzz/<target>.dict
# gets that dictionary. Each input may run 10 s and take 2 GB (the replays in CTest
# keep the same limits); the SVG and plot readers get inputs up to 4 MB. Exits
# non-zero when any target stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-5}
shift || true
build=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_FUZZ=ON \
    -DDRAVO_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build" --parallel "${FUZZ_JOBS:-$(nproc)}" --target fuzz_all

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for program in "$build"/tests/fuzz/fuzz_*; do
        if [ -x "$program" ] && [ -f "$program" ]; then
            targets+=("$(basename "$program" | sed 's/^fuzz_//')")
        fi
    done
fi

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
stopped=()
for target in "${targets[@]}"; do
    program="$build/tests/fuzz/fuzz_$target"
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    IFS=";" read -r -a seeds < "$program.corpus" || true
    dictionary=()
    length=()
    case "$target" in
        svg_document | plt_reader) length=(-max_len=4194304) ;;
    esac
    if [ -f "tests/fuzz/$target.dict" ]; then
        dictionary=(-dict="tests/fuzz/$target.dict")
    fi
    echo "== $target: $minutes min"
    if "$program" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -print_final_stats=1 "${length[@]}" "${dictionary[@]}" -artifact_prefix="$findings/" "$work" "${seeds[@]}" > "$findings/log" 2>&1; then
        grep -E "^stat::number_of_executed_units|^Done" "$findings/log" | tail -n 2 || true
    else
        echo "   stopped: $(grep -m1 -E "runtime error|ERROR: |==ERROR" "$findings/log" || tail -n 1 "$findings/log")"
        stopped+=("$target")
    fi
done
if [ ${#stopped[@]} -gt 0 ]; then
    echo "stopped: ${stopped[*]} (inputs and logs in $build/findings/)"
    exit 1
fi
echo "all targets ran $minutes min without a finding"
