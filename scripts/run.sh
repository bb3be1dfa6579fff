#!/usr/bin/env bash
# Installs what is needed, builds Dravo and the stand-in back end, starts the
# stand-in on 127.0.0.1 and then the program pointed at it. The program runs
# with a profile of its own (settings, logs) under $DRAVO_RUN_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
PORT=${DRAVO_BACKEND_PORT:-8765}
RUN_DIR=${DRAVO_RUN_DIR:-$HOME/.local/share/dravo-run}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target Dravo dravo-backend template_library

mkdir -p "$RUN_DIR/config/BRIVANTO" "$RUN_DIR/data"
"$BUILD_DIR/servers/backend/dravo-backend" --port "$PORT" --db "$RUN_DIR/backend.sqlite" \
  --log "$RUN_DIR/requests.log" --library "$BUILD_DIR/servers/backend/library" >"$RUN_DIR/backend.out" 2>&1 &
BACKEND=$!
trap 'kill "$BACKEND" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  grep -q "listening on" "$RUN_DIR/backend.out" 2>/dev/null && break
  kill -0 "$BACKEND" 2>/dev/null || { cat "$RUN_DIR/backend.out" >&2; exit 1; }
  sleep 0.1
done
grep -q "listening on" "$RUN_DIR/backend.out" || { echo "the stand-in back end did not start" >&2; exit 1; }
API="http://127.0.0.1:$PORT/api/"
echo "stand-in back end: $API (requests logged to $RUN_DIR/requests.log)"
if grep -q "demo password" "$RUN_DIR/backend.out"; then
  grep "demo password" "$RUN_DIR/backend.out"
else
  echo "log in as: demo (its password was shown at the stand-in's first start; delete $RUN_DIR/backend.sqlite for a new one)"
fi

# Point the program's service addresses at the stand-in.
INI="$RUN_DIR/config/BRIVANTO/BRIVANTO.ini"
touch "$INI"
awk 'BEGIN{skip=0} /^\[/{skip=($0=="[network]")} !skip' "$INI" >"$INI.new" && mv "$INI.new" "$INI"
printf '[network]\napi_base_url=%s\nrouting_default=%s\nrouting0=%s\nrouting1=%s\nrouting2=%s\nrouting3=%s\nimage_host=%s\npublic_api_url=%s\n' \
  "$API" "http://127.0.0.1:$PORT/library/l1/" "http://127.0.0.1:$PORT/library/l1/" "http://127.0.0.1:$PORT/library/l2/" \
  "http://127.0.0.1:$PORT/library/l1/" "http://127.0.0.1:$PORT/library/l2/" "http://127.0.0.1:$PORT/" "$API" >>"$INI"

export XDG_CONFIG_HOME="$RUN_DIR/config" XDG_DATA_HOME="$RUN_DIR/data"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running on a virtual X server (xvfb-run)"
  xvfb-run -a -s "-screen 0 1600x900x24" "$BUILD_DIR/dravo/Dravo" "$@"
else
  "$BUILD_DIR/dravo/Dravo" "$@"
fi
