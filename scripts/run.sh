#!/usr/bin/env bash
# Installs what is needed, builds Dravo and its stand-ins, starts them on
# 127.0.0.1 and then the program pointed at them. The program runs with a
# profile of its own (settings, logs) under $DRAVO_RUN_DIR, where the
# stand-ins keep their data too:
#   backend.sqlite   the back end's records (demo account, designs, machines)
#   storage/         the object storage's files and key pair
#   cutter-tty       the stand-in cutter's line (the near end of a pty pair)
#   cutter-jobs/     each job the cutter received (job-NNN.plt) and its
#                    drawing by hp2xx at true size (job-NNN.png)
#   session.env      the addresses and process ids of this session
#   runtime/         the session's runtime folder (XDG_RUNTIME_DIR, mode 0700):
#                    the program's single-instance lock
# Ctrl+C or SIGTERM ends the program and every stand-in; so does closing the
# program's window.
#
# Settings of the run: BUILD_DIR, DRAVO_RUN_DIR, DRAVO_BACKEND_PORT (8765),
# DRAVO_STORAGE_PORT (8766; 0 takes any free port), DRAVO_RUN_PREBUILT=1
# (skip installing and building).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

BUILD_DIR=${BUILD_DIR:-build}
PORT=${DRAVO_BACKEND_PORT:-8765}
STORAGE_PORT=${DRAVO_STORAGE_PORT:-8766}
RUN_DIR=${DRAVO_RUN_DIR:-$HOME/.local/share/dravo-run}

if [ -z "${DRAVO_RUN_PREBUILT:-}" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target Dravo dravo-backend dravo-storage template_library
fi
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

mkdir -p "$RUN_DIR/config/BRIVANTO" "$RUN_DIR/data" "$RUN_DIR/storage" "$RUN_DIR/cutter-jobs"
RUN_DIR=$(cd "$RUN_DIR" && pwd)

# Processes of this session, stopped in reverse order of their start.
STARTED=()
stop_all() {
  local i pid
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
    pid=${STARTED[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits for a server's "listening on http://127.0.0.1:PORT/" line; prints PORT.
listening_port() {
  local out=$1 pid=$2 port
  for _ in $(seq 150); do
    port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$out" 2>/dev/null | head -1) || true
    if [ -n "$port" ]; then
      echo "$port"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$out" >&2
  return 1
}

"$BUILD_DIR/servers/storage/dravo-storage" --port "$STORAGE_PORT" --data "$RUN_DIR/storage" \
  --log "$RUN_DIR/storage-requests.log" >"$RUN_DIR/storage.out" 2>&1 &
STARTED+=($!)
STORAGE_PORT=$(listening_port "$RUN_DIR/storage.out" $!) || { echo "the stand-in storage did not start" >&2; exit 1; }
STORAGE="http://127.0.0.1:$STORAGE_PORT"

# Designs of the demo account go to storage area 2, which the storage stand-in serves.
"$BUILD_DIR/servers/backend/dravo-backend" --port "$PORT" --db "$RUN_DIR/backend.sqlite" \
  --log "$RUN_DIR/requests.log" --library "$BUILD_DIR/servers/backend/library" \
  --object-storage "$STORAGE" --object-storage-credentials "$RUN_DIR/storage/credentials" \
  --demo-storage-area 2 --demo-machine "$ROOT/servers/cutter/demo-machine.json" >"$RUN_DIR/backend.out" 2>&1 &
STARTED+=($!)
PORT=$(listening_port "$RUN_DIR/backend.out" $!) || { echo "the stand-in back end did not start" >&2; exit 1; }
API="http://127.0.0.1:$PORT/api/"
echo "stand-in back end: $API (requests logged to $RUN_DIR/requests.log)"
echo "stand-in storage: $STORAGE (files in $RUN_DIR/storage)"
if grep -q "demo password" "$RUN_DIR/backend.out"; then
  grep "demo password" "$RUN_DIR/backend.out"
else
  echo "log in as: demo (its password was shown at the stand-in's first start; delete $RUN_DIR/backend.sqlite for a new one)"
fi

# The stand-in cutter: the program writes into the near end of a pty pair,
# the recorder reads the far end.
CUTTER_TTY=$RUN_DIR/cutter-tty
JOBS_DIR=$RUN_DIR/cutter-jobs
rm -f "$CUTTER_TTY" "$RUN_DIR/cutter-far"
socat "pty,raw,echo=0,link=$CUTTER_TTY" "pty,raw,echo=0,link=$RUN_DIR/cutter-far" 2>"$RUN_DIR/socat.out" &
STARTED+=($!)
for _ in $(seq 100); do
  [ -e "$CUTTER_TTY" ] && [ -e "$RUN_DIR/cutter-far" ] && break
  sleep 0.05
done
[ -e "$RUN_DIR/cutter-far" ] || { cat "$RUN_DIR/socat.out" >&2; echo "socat made no pty pair" >&2; exit 1; }
python3 "$ROOT/servers/cutter/cutter_recorder.py" --line "$RUN_DIR/cutter-far" --out "$JOBS_DIR" \
  >"$RUN_DIR/cutter.out" 2>&1 &
STARTED+=($!)
echo "stand-in cutter: \"Stand-in cutter ($(basename "$CUTTER_TTY"))\" in the cut dialog; jobs and their drawings go to $JOBS_DIR"

# The program's settings: service addresses, storage keys, the cutter's line.
# The storage's client token is shown once by the back end; a later start
# keeps the one the settings already hold.
INI="$RUN_DIR/config/BRIVANTO/BRIVANTO.ini"
touch "$INI"
CLIENT_TOKEN=$(grep -o "storage client token: [^ ]*" "$RUN_DIR/backend.out" | cut -d' ' -f4 || true)
if [ -z "$CLIENT_TOKEN" ]; then
  CLIENT_TOKEN=$(awk -F= '/^\[/{inside=($0=="[storage]")} inside && $1=="client_token"{print substr($0, index($0, "=") + 1)}' "$INI")
fi
KEYS=$(python3 - "$RUN_DIR/backend.sqlite" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("SELECT access_key, secret_key FROM storage_keys ORDER BY rowid LIMIT 1").fetchone()
print("%s %s" % row if row else "")
PY
)
awk 'BEGIN{skip=0} /^\[/{skip=($0=="[network]" || $0=="[storage]" || $0=="[serial]")} !skip' "$INI" >"$INI.new" && mv "$INI.new" "$INI"
LIBRARY="http://127.0.0.1:$PORT/library"
{
  printf '[network]\napi_base_url=%s\nrouting_default=%s\nrouting0=%s\nrouting1=%s\nrouting2=%s\nrouting3=%s\nimage_host=%s\npublic_api_url=%s\n\n' \
    "$API" "$LIBRARY/l1/" "$LIBRARY/l1/" "$LIBRARY/l2/" "$LIBRARY/l1/" "$LIBRARY/l2/" "http://127.0.0.1:$PORT/" "$API"
  printf '[storage]\naccess_key=%s\nsecret_key=%s\nclient_token=%s\nsignature_url=%s\n\n' \
    "${KEYS%% *}" "${KEYS#* }" "$CLIENT_TOKEN" "http://127.0.0.1:$PORT/getqrvtoken/?r="
  printf '[serial]\nnamed_ports=%s\n' "$CUTTER_TTY"
} >>"$INI"

export XDG_CONFIG_HOME="$RUN_DIR/config" XDG_DATA_HOME="$RUN_DIR/data"
# A runtime folder of the session's own, as the profile is: the program's
# single-instance lock lives there, so a Dravo of another session (or of the
# desktop) does not refuse this one. The desktop's session bus and Wayland
# socket stay reachable by their full paths.
USER_RUNTIME=${XDG_RUNTIME_DIR:-}
if [ -n "$USER_RUNTIME" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$USER_RUNTIME/bus" ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$USER_RUNTIME/bus"
fi
if [ -n "$USER_RUNTIME" ] && [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
  export WAYLAND_DISPLAY="$USER_RUNTIME/$WAYLAND_DISPLAY"
fi
mkdir -p "$RUN_DIR/runtime"
chmod 0700 "$RUN_DIR/runtime"
export XDG_RUNTIME_DIR="$RUN_DIR/runtime"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running on a virtual X server"
  exec 3>"$RUN_DIR/display"
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp >"$RUN_DIR/xvfb.out" 2>&1 &
  STARTED+=($!)
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$RUN_DIR/display" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -1 "$RUN_DIR/display")"
fi

"$BUILD_DIR/dravo/Dravo" "$@" &
PROGRAM=$!
STARTED+=($PROGRAM)
cat >"$RUN_DIR/session.env" <<EOF
API=$API
BACKEND_PORT=$PORT
STORAGE_URL=$STORAGE
CUTTER_TTY=$CUTTER_TTY
JOBS_DIR=$JOBS_DIR
PROGRAM_PID=$PROGRAM
SESSION_PIDS="${STARTED[*]}"
DISPLAY=$DISPLAY
RUNTIME_DIR=$XDG_RUNTIME_DIR
EOF
set +e
wait "$PROGRAM"
STATUS=$?
set -e
exit "$STATUS"
