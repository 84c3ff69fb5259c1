#!/usr/bin/env bash
# The X server ends under the bot while it plays: the bot must end by itself
# within a few seconds, with a message on stderr and an exit code of its own
# (not a signal, so no core dump), and without a sanitizer's report.
#
#   display_goes_away.sh YUNFAN TABLE_SIM
set -uo pipefail
yunfan=$1
table_sim=$2
work=$(mktemp -d)
cleanup() {
  for pid in ${bot:-} ${table:-} ${xvfb:-}; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "display_goes_away: $*" >&2
  echo "--- the bot's stderr:" >&2
  cat "$work/yunfan.err" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

"$table_sim" --mode five --log "$work/table.log" >/dev/null 2>&1 &
table=$!
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/iexplore.exe"
chmod +x "$work/bin/iexplore.exe"
PATH="$work/bin:$PATH" YF_SOAK_TICK_MS=50 "$yunfan" 2>"$work/yunfan.err" >/dev/null &
bot=$!
window=
for _ in $(seq 1 200); do
  window=$(xdotool search --name 'V2\.0' 2>/dev/null | head -n1)
  [ -n "$window" ] && grep -q '"event":"ready"' "$work/table.log" 2>/dev/null && break
  sleep 0.1
done
[ -n "$window" ] || fail "the bot's window did not appear"
xdotool windowmove "$window" 900 80
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 26)) $((Y + 32)) click 1
sleep 0.3
xdotool mousemove $((X + 212)) $((Y + 131)) click 1
for _ in $(seq 1 100); do
  [ "$(grep -c WM_LBUTTONDOWN "$work/table.log")" -ge 5 ] && break
  sleep 0.1
done
[ "$(grep -c WM_LBUTTONDOWN "$work/table.log")" -ge 5 ] || fail "the bot did not play"

kill -9 "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
code=
for _ in $(seq 1 100); do
  if ! kill -0 "$bot" 2>/dev/null; then
    wait "$bot"
    code=$?
    break
  fi
  sleep 0.1
done
[ -n "$code" ] || fail "the bot still runs 10 s after the display went away"
bot=
echo "exit code $code"
cat "$work/yunfan.err"
[ "$code" -lt 128 ] || fail "the bot was killed by signal $((code - 128))"
[ "$code" -ne 0 ] || fail "the bot ended with 0 as though closed by the user"
grep -q 'Sanitizer' "$work/yunfan.err" && fail "a sanitizer reported"
grep -q '^yunfan: .*display' "$work/yunfan.err" || fail "no message says the display went away"
echo "ended cleanly"
