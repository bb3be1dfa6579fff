#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
# Extra arguments are CMake options for the build (e.g. -DDRAVO_SANITIZE=ON).
# With DRAVO_CI_TIMES naming a file, each step's name and seconds are appended
# to it (.ci/run keeps its stage table there).
set -euo pipefail
cd "$(dirname "$0")/.."
step_start=$SECONDS
step_done() {
  if [ -n "${DRAVO_CI_TIMES:-}" ]; then
    printf '%s\t%d\n' "$1" $((SECONDS - step_start)) >>"$DRAVO_CI_TIMES"
  fi
  step_start=$SECONDS
}
bash scripts/install-deps.sh
step_done "install packages"
# Includes follow the layer order before anything is built.
python3 scripts/check-layers.py
step_done "layer check"
BUILD_DIR=${BUILD_DIR:-build}
# Line tables only (-g1): stack traces keep their lines, the build is faster;
# -DDRAVO_DEBUG_INFO=full gives a debugger everything. Unity builds: each
# library and program compiles as a few large files, a third of the compile time.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_DEBUG_INFO=lines -DDRAVO_UNITY=ON "$@"
step_done "plain: configure"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
step_done "plain: build, everything"
cd "$BUILD_DIR"
# Most tests wait on servers, timers and a virtual screen more than they
# compute: at least four run side by side, on two cores too.
test_jobs=${DRAVO_TEST_JOBS:-$(( $(nproc) < 4 ? 4 : $(nproc) ))}
ctest --output-on-failure --parallel "$test_jobs" --timeout 600
step_done "plain: ctest, every test in a process of its own"
