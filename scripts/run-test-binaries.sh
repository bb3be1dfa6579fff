#!/usr/bin/env bash
# Runs every GoogleTest binary of a build folder once as one whole process, its
# tests shuffled, with the environment its CTest entries give it. CTest runs one
# test per process, which hides what one test leaves behind for the next (a
# request still in flight, a box still open); this run does not.
#
#   scripts/run-test-binaries.sh [BUILD_DIR] [--repeat N] [--timeout SECONDS] [--seed N]
#
# Prints one line per binary and a closing "N passed, N failed" line; exits
# non-zero when any binary fails, times out or is missing.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build
REPEAT=1
TIMEOUT=900
SEED=0
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) REPEAT=$2; shift 2 ;;
    --timeout) TIMEOUT=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) BUILD_DIR=$1; shift ;;
  esac
done
BUILD_DIR=$(cd "$BUILD_DIR" && pwd) || exit 2

# One line per binary: the executable, then its environment as NAME=VALUE words,
# taken from the CTest entries that GoogleTest discovery registered.
list=$(cd "$BUILD_DIR" && ctest --show-only=json-v1 2>/dev/null | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    # A binary that was not built stands in CTest as NAME_NOT_BUILT.
    if test.get("name", "").endswith("_NOT_BUILT"):
        seen.setdefault(test["name"][: -len("_NOT_BUILT")], [])
        continue
    # Discovered GoogleTest cases only: the binary itself, then its filter.
    if len(command) < 2 or not command[1].startswith("--gtest_filter="):
        continue
    env = []
    for prop in test.get("properties", []):
        if prop.get("name") == "ENVIRONMENT":
            env = prop.get("value") or []
    seen.setdefault(command[0], env)
for exe, env in seen.items():
    print("\t".join([exe] + env))
')
if [ -z "$list" ]; then
  echo "no GoogleTest binaries registered in $BUILD_DIR" >&2
  exit 2
fi

passed=0
failed=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for round in $(seq 1 "$REPEAT"); do
  while IFS=$'\t' read -r -a entry; do
    exe=${entry[0]}
    name=$(basename "$exe")
    env_words=("${entry[@]:1}")
    log="$logs/$name.log"
    if [ ! -x "$exe" ]; then
      echo "round $round: $name MISSING"
      failed=$((failed + 1))
      continue
    fi
    seed_args=(--gtest_shuffle)
    [ "$SEED" != 0 ] && seed_args+=("--gtest_random_seed=$SEED")
    start=$(date +%s)
    # Its own folder as working directory, as CTest gives it.
    (cd "$(dirname "$exe")" && timeout -k 10 "$TIMEOUT" env "${env_words[@]}" "$exe" "${seed_args[@]}") >"$log" 2>&1
    rc=$?
    seconds=$(( $(date +%s) - start ))
    summary=$(grep -E '^\[  (PASSED|FAILED)  \] [0-9]+ test' "$log" | tr '\n' ' ')
    seed=$(grep -oE 'with a seed of [0-9]+' "$log" | head -1 | sed 's/with a //')
    if [ $rc -eq 0 ]; then
      passed=$((passed + 1))
      echo "round $round: $name passed in ${seconds}s (${seed}) $summary"
    else
      failed=$((failed + 1))
      why="exit $rc"
      [ $rc -eq 124 ] && why="timed out after ${TIMEOUT}s"
      echo "round $round: $name FAILED, $why, in ${seconds}s (${seed}) $summary"
      grep -E '^\[  FAILED  \] [A-Za-z_]' "$log" | sort -u | sed 's/^/    /'
      tail -n 30 "$log" | sed 's/^/    | /'
    fi
  done <<<"$list"
done
echo "binaries: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
