#!/usr/bin/env bash
# Screenshots of the log-in page and of the editor after logging in as the
# demo user, taken on a virtual X server: ./scripts/screenshots.sh [out-folder]
# Uses a fresh run folder, so that the stand-in prints the demo password.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-/tmp/dravo-screenshots}
RUN_DIR=$(mktemp -d)
PORT=${DRAVO_BACKEND_PORT:-8798}
SCREEN=:${DRAVO_SCREEN:-57}
mkdir -p "$OUT"

Xvfb "$SCREEN" -screen 0 1600x900x24 >/dev/null 2>&1 &
XVFB=$!
DISPLAY=$SCREEN DRAVO_RUN_DIR=$RUN_DIR DRAVO_BACKEND_PORT=$PORT ./scripts/run.sh >"$RUN_DIR/run.out" 2>&1 &
RUN=$!
cleanup() {
  pkill -P "$RUN" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$SCREEN

for _ in $(seq 600); do
  grep -q "common/getAdminParams" "$RUN_DIR/requests.log" 2>/dev/null && break
  sleep 0.2
done
sleep 2
import -window root "$OUT/login.png"

# The form sits at a fixed place in the 1350 x 750 front end.
PASSWORD=$(grep -o "demo password: [^ ]*" "$RUN_DIR/run.out" | cut -d' ' -f3)
xdotool mousemove 1000 230 click 1 && sleep 0.3 && xdotool type --delay 30 demo
xdotool mousemove 1000 290 click 1 && sleep 0.3 && xdotool type --delay 30 "$PASSWORD"
xdotool mousemove 1000 350 click 1
sleep 3
import -window root "$OUT/front-end.png"
# "Design center" in the title bar switches to the editor.
xdotool mousemove 1140 30 click 1
sleep 2
import -window root "$OUT/editor.png"
echo "screenshots in $OUT; the stand-in's request log:"
cat "$RUN_DIR/requests.log"
