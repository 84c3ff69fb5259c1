#!/usr/bin/env bash
# The X server ends under the bot while it plays: the bot must end by itself
# within a few seconds, with a message on stderr and an exit code of its own
# (not a signal, so no core dump), and without a sanitizer's report.
#
#   display_goes_away.sh YUNFAN TABLE_SIM
set -uo pipefail
yunfan=$1
table_sim=$2
name=display_goes_away
source "$(dirname "$0")/bot_session.sh"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

start_table_and_bot "$yunfan"
open_table 200 900
xdotool mousemove $((X + 212)) $((Y + 131)) click 1
for _ in $(seq 1 100); do
  [ "$(presses)" -ge 5 ] && break
  sleep 0.1
done
[ "$(presses)" -ge 5 ] || fail "the bot did not play"

kill -9 "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
await_bot_end 100
[ -n "$code" ] || fail "the bot still runs 10 s after the display went away"
echo "exit code $code"
cat "$work/yunfan.err"
[ "$code" -lt 128 ] || fail "the bot was killed by signal $((code - 128))"
[ "$code" -ne 0 ] || fail "the bot ended with 0 as though closed by the user"
grep -q 'Sanitizer' "$work/yunfan.err" && fail "a sanitizer reported"
grep -q '^yunfan: .*display' "$work/yunfan.err" || fail "no message says the display went away"
echo "ended cleanly"
