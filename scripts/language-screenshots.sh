#!/usr/bin/env bash
# Screenshots of the log-in page, the data center, the editor and the plot
# dialog, once in Chinese and once in English, on a virtual X server:
#   ./scripts/language-screenshots.sh [out-folder]
# Each language runs in a fresh profile whose stored language is set before
# the start, logs in as the demo user, draws a rectangle and presses "Cutting".
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-/tmp/dravo-language-screenshots}
mkdir -p "$OUT"

shoot() {
  local lang=$1 data_lang=$2 port=$3 screen=$4 rect_x=$5 cutting_x=$6
  local run_dir
  run_dir=$(mktemp -d)
  mkdir -p "$run_dir/config/BRIVANTO" "$run_dir/runtime"
  chmod 700 "$run_dir/runtime"
  printf '[General]\nlang=%s\ndata_lang=%s\n' "$lang" "$data_lang" >"$run_dir/config/BRIVANTO/BRIVANTO.ini"

  Xvfb ":$screen" -screen 0 1600x900x24 >/dev/null 2>&1 &
  local xvfb=$!
  # A runtime folder of its own: the single-instance lock lives there.
  DISPLAY=:$screen XDG_RUNTIME_DIR=$run_dir/runtime DRAVO_RUN_DIR=$run_dir DRAVO_BACKEND_PORT=$port ./scripts/run.sh >"$run_dir/run.out" 2>&1 &
  local run=$!
  # shellcheck disable=SC2064
  trap "pkill -P $run 2>/dev/null || true; kill $xvfb 2>/dev/null || true" RETURN
  export DISPLAY=:$screen

  for _ in $(seq 600); do
    grep -q "common/getAdminParams" "$run_dir/requests.log" 2>/dev/null && break
    sleep 0.2
  done
  sleep 2
  import -window root "$OUT/$lang-login.png"

  local password
  password=$(grep -o "demo password: [^ ]*" "$run_dir/run.out" | cut -d' ' -f3)
  xdotool mousemove 1000 230 click 1 && sleep 0.3 && xdotool type --delay 30 demo
  xdotool mousemove 1000 290 click 1 && sleep 0.3 && xdotool type --delay 30 "$password"
  xdotool mousemove 1000 350 click 1
  sleep 4
  import -window root "$OUT/$lang-data-center.png"

  # "Design center" in the title bar switches to the editor.
  xdotool mousemove 1140 30 click 1
  sleep 2
  import -window root "$OUT/$lang-editor.png"

  # A rectangle dragged on the canvas, then "Cutting" in the toolbar: the plot
  # dialog opens for pieces on the page, otherwise the canvas's warning shows.
  xdotool mousemove "$rect_x" 178 click 1
  sleep 0.5
  xdotool mousemove 480 575 mousedown 1
  for x in 490 500 510 520; do xdotool mousemove "$x" $((x + 87)); sleep 0.1; done
  xdotool mouseup 1
  sleep 1
  xdotool mousemove "$cutting_x" 115 click 1
  sleep 4
  import -window root "$OUT/$lang-plot-dialog.png"
}

# The toolbar buttons "Rectangle" and "Cutting" sit where the language's
# labels put them.
shoot zh_cn zh "${DRAVO_BACKEND_PORT:-8797}" "${DRAVO_SCREEN:-58}" 977 360
shoot en en "$(( ${DRAVO_BACKEND_PORT:-8797} + 1 ))" "$(( ${DRAVO_SCREEN:-58} + 1 ))" 1289 396
echo "screenshots in $OUT"
