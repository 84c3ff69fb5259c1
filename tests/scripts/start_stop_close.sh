#!/usr/bin/env bash
# Start and stop pressed many times in a hurry while passes run back to back,
# then the window closed while a pass searches and its workers click: the bot
# must end with 0 within a few seconds, and a sanitizer must report nothing.
# On $DISPLAY; the bot is started with the words after the table-sim path
# (e.g. "setarch -R yunfan" for ThreadSanitizer).
#
#   start_stop_close.sh TABLE_SIM BOT_COMMAND...
set -uo pipefail
table_sim=$1
shift
work=$(mktemp -d)
cleanup() {
  for pid in ${bot:-} ${table:-}; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "start_stop_close: $*" >&2
  echo "--- the bot's stderr:" >&2
  cat "$work/yunfan.err" >&2
  exit 1
}
presses() { grep -c WM_LBUTTONDOWN "$work/table.log"; }

"$table_sim" --mode five --log "$work/table.log" >/dev/null 2>&1 &
table=$!
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/iexplore.exe"
chmod +x "$work/bin/iexplore.exe"
PATH="$work/bin:$PATH" YF_SOAK_TICK_MS=50 "$@" 2>"$work/yunfan.err" >/dev/null &
bot=$!
window=
for _ in $(seq 1 300); do
  window=$(xdotool search --name 'V2\.0' 2>/dev/null | head -n1)
  [ -n "$window" ] && grep -q '"event":"ready"' "$work/table.log" 2>/dev/null && break
  sleep 0.1
done
[ -n "$window" ] || fail "the bot's window did not appear"
xdotool windowmove "$window" 1200 80
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
start="mousemove $((X + 212)) $((Y + 131)) click 1"
stop="mousemove $((X + 292)) $((Y + 130)) click 1"
xdotool mousemove $((X + 26)) $((Y + 32)) click 1
sleep 0.3

for round in 1 2 3; do
  xdotool $(for _ in $(seq 1 20); do echo "$start $stop"; done) mousemove 1919 1079
  sleep 2
  before=$(presses)
  sleep 2
  [ "$(presses)" = "$before" ] || fail "round $round: the table was clicked after stop"
  xdotool $start mousemove 1919 1079
  sleep 2
  [ "$(presses)" -gt "$before" ] || fail "round $round: no click after start"
done

# Closed while the first pass after a start searches.
xdotool $stop $start windowfocus "$window" key alt+F4
sleep 0.05
xdotool windowclose "$window" 2>/dev/null
code=
for _ in $(seq 1 200); do
  if ! kill -0 "$bot" 2>/dev/null; then
    wait "$bot"
    code=$?
    break
  fi
  sleep 0.1
done
[ -n "$code" ] || fail "the bot still runs 20 s after its window was closed"
bot=
grep -q 'Sanitizer' "$work/yunfan.err" && fail "a sanitizer reported"
[ "$code" = 0 ] || fail "the bot exited with $code"
echo "ended with 0"
