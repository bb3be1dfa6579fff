#!/usr/bin/env bash
# Runs every GoogleTest program of a build folder once as one whole process, its
# tests shuffled, with the command prefix (umockdev-run, a keyring session),
# environment and working directory its CTest entries give it. CTest runs one
# test per process, which hides what one test leaves behind for the next (a
# request still in flight, a box still open); this run does not.
#
#   scripts/run-test-binaries.sh [BUILD_DIR] [--repeat N] [--timeout SECONDS] [--seed N]
#                                [--jobs N] [--only NAME[,NAME...]] [--skips FILE]
#
# The programs are the ones CTest knows; their number is printed and compared
# with the build's own list (BUILD_DIR/gtest-programs.txt, written by CMake):
# a program the build makes but CTest does not run fails the run. With --jobs,
# programs run side by side, those CTest runs alone (RUN_SERIAL) afterwards,
# one at a time. --skips writes "program<TAB>test" for every skipped test.
# Prints one line per program and a closing "N passed, N failed" line; exits
# non-zero when any program fails, times out or is missing.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build
REPEAT=1
TIMEOUT=900
SEED=0
JOBS=1
ONLY=
SKIPS_FILE=
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) REPEAT=$2; shift 2 ;;
    --timeout) TIMEOUT=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --skips) SKIPS_FILE=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) BUILD_DIR=$1; shift ;;
  esac
done
BUILD_DIR=$(cd "$BUILD_DIR" && pwd) || exit 2

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One line per program, fields separated by a unit separator (0x1f):
#   serial flag, working directory, the command words up to the program itself
#   (wrapper included), then "--env", then the environment as NAME=VALUE words.
# Problems (a program not built, one the build lists but CTest does not run)
# go to $logs/problems, the counts to $logs/counts.
(cd "$BUILD_DIR" && ctest --show-only=json-v1 2>"$logs/ctest.err") >"$logs/ctest.json"
list=$(python3 - "$BUILD_DIR" "$logs" "$ONLY" <<'EOF'
import collections, json, os, sys

build, logs, only = sys.argv[1], sys.argv[2], sys.argv[3]
wanted = set(filter(None, only.split(",")))
problems = []
# program path -> Counter of (wrapper, env, workdir, serial) over its entries
entries = collections.defaultdict(collections.Counter)
with open(os.path.join(logs, "ctest.json")) as f:
    tests = json.load(f).get("tests", [])
for test in tests:
    name = test.get("name", "")
    command = test.get("command") or []
    # A program that was not built (or whose listing failed) stands in CTest as NAME_NOT_BUILT.
    if name.endswith("_NOT_BUILT"):
        problems.append("%s: not built or not listed by CTest" % name[: -len("_NOT_BUILT")])
        continue
    # A GoogleTest case: the program is the word before its filter; the words
    # before the program are its wrapper (umockdev-run, a keyring session).
    at = next((i for i, word in enumerate(command) if word.startswith("--gtest_filter=")), None)
    if at is None or at == 0:
        continue
    props = {p.get("name"): p.get("value") for p in test.get("properties", [])}
    env = tuple(props.get("ENVIRONMENT") or [])
    workdir = props.get("WORKING_DIRECTORY") or os.path.dirname(command[at - 1])
    serial = bool(props.get("RUN_SERIAL"))
    entries[command[at - 1]][(tuple(command[: at - 1]), env, workdir, serial)] += 1

listed = []
listing = os.path.join(build, "gtest-programs.txt")
if os.path.exists(listing):
    with open(listing) as f:
        listed = sorted({line.strip() for line in f if line.strip()})
registered = set(entries)
for program in listed:
    if program not in registered:
        problems.append("%s: built as a test program but CTest runs none of its tests" % os.path.basename(program))
with open(os.path.join(logs, "counts"), "w") as f:
    f.write("%d %d\n" % (len(registered), len(listed)))
with open(os.path.join(logs, "problems"), "w") as f:
    f.write("".join(p + "\n" for p in problems))

for program in sorted(registered, key=os.path.basename):
    if wanted and os.path.basename(program) not in wanted:
        continue
    # Most of a program's entries share one way of running it (a lone entry
    # in a keyring session is one case, not the program's way).
    (wrapper, env, workdir, serial), _ = entries[program].most_common(1)[0]
    words = ["1" if serial else "0", workdir] + list(wrapper) + [program, "--env"] + list(env)
    print("\x1f".join(words))
EOF
) || { echo "cannot read the tests of $BUILD_DIR from CTest" >&2; cat "$logs/ctest.err" >&2; exit 2; }

read -r registered listed <"$logs/counts"
echo "GoogleTest programs: $registered registered with CTest, $listed in the build's list ($BUILD_DIR/gtest-programs.txt)"
problems=0
while IFS= read -r problem; do
  [ -n "$problem" ] || continue
  echo "PROBLEM: $problem"
  problems=$((problems + 1))
done <"$logs/problems"
if [ -z "$list" ]; then
  echo "no GoogleTest programs to run in $BUILD_DIR" >&2
  exit 2
fi

# run_one ROUND INDEX: runs the INDEXth line of the list, writes its result
# line to $logs/INDEX.result and its output to $logs/INDEX.log.
run_one() {
  local round=$1 index=$2 line
  line=$(sed -n "${index}p" <<<"$list")
  local -a words
  IFS=$'\x1f' read -r -a words <<<"$line"
  local workdir=${words[1]} i=2 prefix=() env_words=()
  while [ "${words[$i]}" != "--env" ]; do prefix+=("${words[$i]}"); i=$((i + 1)); done
  env_words=("${words[@]:$((i + 1))}")
  local exe=${prefix[-1]} name result log=$logs/$index.log
  name=$(basename "$exe")
  if [ ! -x "$exe" ]; then
    echo "round $round: $name MISSING" >"$logs/$index.result"
    echo 1 >"$logs/$index.rc"
    return
  fi
  local seed_args=(--gtest_shuffle)
  [ "$SEED" != 0 ] && seed_args+=("--gtest_random_seed=$SEED")
  local start=$SECONDS
  (cd "$workdir" && timeout -k 10 "$TIMEOUT" env "${env_words[@]}" "${prefix[@]}" "${seed_args[@]}") >"$log" 2>&1
  local rc=$? seconds=$((SECONDS - start)) summary seed how=""
  summary=$(grep -E '^\[  (PASSED|FAILED|SKIPPED) +\] [0-9]+ test' "$log" | tr '\n' ' ')
  seed=$(grep -oE 'with a seed of [0-9]+' "$log" | head -1 | sed 's/with a //')
  if [ ${#prefix[@]} -gt 1 ]; then
    local word
    for word in "${prefix[@]:0:${#prefix[@]}-1}"; do how+=" ${word##*/}"; done
    how=" under$how"
  fi
  # Skipped cases: gtest names each in its closing list.
  grep -E '^\[  SKIPPED \] [A-Za-z_][^ ]*\.[^ ]+$' "$log" | sed -E 's/^\[  SKIPPED \] //' | sort -u |
    sed "s|^|$name\t|" >"$logs/$index.skips"
  if [ $rc -eq 0 ]; then
    echo "round $round: $name$how passed in ${seconds}s (${seed}) $summary" >"$logs/$index.result"
  else
    local why="exit $rc"
    [ $rc -eq 124 ] && why="timed out after ${TIMEOUT}s"
    {
      echo "round $round: $name$how FAILED, $why, in ${seconds}s (${seed}) $summary"
      grep -E '^\[  FAILED  \] [A-Za-z_]' "$log" | sort -u | sed 's/^/    /'
      tail -n 30 "$log" | sed 's/^/    | /'
    } >"$logs/$index.result"
  fi
  echo "$rc" >"$logs/$index.rc"
}

count=$(wc -l <<<"$list")
passed=0
failed=0
: >"$logs/all.skips"
for round in $(seq 1 "$REPEAT"); do
  # Side by side first, then the programs that must run alone.
  for pass in 0 1; do
    running=0
    for index in $(seq 1 "$count"); do
      [ "$(cut -d $'\x1f' -f1 <<<"$(sed -n "${index}p" <<<"$list")")" = "$pass" ] || continue
      if [ "$pass" = 1 ] || [ "$JOBS" -le 1 ]; then
        run_one "$round" "$index"
        cat "$logs/$index.result"
        continue
      fi
      run_one "$round" "$index" &
      running=$((running + 1))
      if [ "$running" -ge "$JOBS" ]; then
        wait -n
        running=$((running - 1))
      fi
    done
    wait
    if [ "$pass" = 0 ] && [ "$JOBS" -gt 1 ]; then
      for index in $(seq 1 "$count"); do
        [ -f "$logs/$index.result" ] && [ ! -f "$logs/$index.shown" ] || continue
        cat "$logs/$index.result"
        touch "$logs/$index.shown"
      done
    fi
  done
  for index in $(seq 1 "$count"); do
    if [ "$(cat "$logs/$index.rc" 2>/dev/null || echo 1)" = 0 ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
    [ -f "$logs/$index.skips" ] && cat "$logs/$index.skips" >>"$logs/all.skips"
    rm -f "$logs/$index.result" "$logs/$index.rc" "$logs/$index.shown" "$logs/$index.skips"
  done
done
sort -u "$logs/all.skips" -o "$logs/all.skips"
if [ -n "$SKIPS_FILE" ]; then
  cp "$logs/all.skips" "$SKIPS_FILE"
fi
if [ -s "$logs/all.skips" ]; then
  echo "skipped tests:"
  sed 's/^/    /' "$logs/all.skips"
fi
echo "programs: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$problems" -eq 0 ]
