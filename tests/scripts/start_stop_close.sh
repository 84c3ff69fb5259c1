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
name=start_stop_close
source "$(dirname "$0")/bot_session.sh"

start_table_and_bot "$@"
open_table 300 1200
start="mousemove $((X + 212)) $((Y + 131)) click 1"
stop="mousemove $((X + 292)) $((Y + 130)) click 1"

# Whether the table gets no press for 3 s on end within 30 s: a pass under
# way at the stop may still click, later on a loaded machine; then nothing.
falls_quiet() {
  local begun=$SECONDS since=$SECONDS last now
  last=$(presses)
  while [ $((SECONDS - since)) -lt 3 ]; do
    [ $((SECONDS - begun)) -ge 30 ] && return 1
    sleep 0.25
    now=$(presses)
    if [ "$now" != "$last" ]; then
      last=$now
      since=$SECONDS
    fi
  done
}

for round in 1 2 3; do
  xdotool $(for _ in $(seq 1 20); do echo "$start $stop"; done) mousemove 1919 1079
  falls_quiet || fail "round $round: the table is still clicked 30 s after stop"
  before=$(presses)
  xdotool $start mousemove 1919 1079
  # A pass comes at once, later on a loaded machine.
  for _ in $(seq 1 200); do
    [ "$(presses)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(presses)" -gt "$before" ] || fail "round $round: no click within 20 s of start"
done

# Closed while the first pass after a start searches.
xdotool $stop $start windowfocus "$window" key alt+F4
sleep 0.05
xdotool windowclose "$window" 2>/dev/null
await_bot_end 200
[ -n "$code" ] || fail "the bot still runs 20 s after its window was closed"
grep -q 'Sanitizer' "$work/yunfan.err" && fail "a sanitizer reported"
[ "$code" = 0 ] || fail "the bot exited with $code"
echo "ended with 0"
