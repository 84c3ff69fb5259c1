# Sourced by the end-to-end scripts: a table-sim and the bot started against
# it in a scratch folder, the bot's window found and its table opened, and the
# bot's end awaited. The sourcing script sets `name` (for its messages) first.
#
# The bot's browser is a stand-in that exits at once, so nothing but the
# table-sim draws a table.

work=$(mktemp -d)
cleanup() {
  for pid in ${bot:-} ${table:-} ${xvfb:-}; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$name: $*" >&2
  echo "--- the bot's stderr:" >&2
  cat "$work/yunfan.err" >&2
  exit 1
}

presses() { grep -c WM_LBUTTONDOWN "$work/table.log"; }

# start_table_and_bot BOT_COMMAND...: sets `table` and `bot` to their pids.
start_table_and_bot() {
  "$table_sim" --mode five --log "$work/table.log" >/dev/null 2>&1 &
  table=$!
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/iexplore.exe"
  chmod +x "$work/bin/iexplore.exe"
  PATH="$work/bin:$PATH" YF_SOAK_TICK_MS=50 "$@" 2>"$work/yunfan.err" >/dev/null &
  bot=$!
}

# open_table TENTHS LEFT: waits up to TENTHS tenths of a second for the bot's
# window and the table to be ready, moves the window to (LEFT, 80) and opens
# the table from its menu. Sets `window` and the window's X and Y.
open_table() {
  local tenths=$1 left=$2
  window=
  for _ in $(seq 1 "$tenths"); do
    window=$(xdotool search --name 'V2\.0' 2>/dev/null | head -n1)
    [ -n "$window" ] && grep -q '"event":"ready"' "$work/table.log" 2>/dev/null && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the bot's window did not appear"
  xdotool windowmove "$window" "$left" 80
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 26)) $((Y + 32)) click 1
  sleep 0.3
}

# await_bot_end TENTHS: waits up to TENTHS tenths of a second for the bot to
# end and sets `code` to its exit status, or leaves it empty.
await_bot_end() {
  code=
  for _ in $(seq 1 "$1"); do
    if ! kill -0 "$bot" 2>/dev/null; then
      wait "$bot"
      code=$?
      bot=
      return
    fi
    sleep 0.1
  done
}
