#!/usr/bin/env bash
# The C interface's tests (tests/capi/capi_test.c) against table-sim's
# gallery on this display: the texts they read are rendered by yfvision
# first, and the click they post must reach the quick-join button, as
# table-sim's log tells; so must the C example's
# (examples/find_and_click_c). With --wine every program runs under Wine, paths as
# Z: paths, and the window's own image is not asked for (Wine has none).
#
#   capi.sh [--wine] CAPI_TESTS EXAMPLE YFVISION TABLE_SIM DATA_DIR PICTURE_DIR BOT_PICTURE_DIR
set -uo pipefail
run=()
windows=0
if [ "${1:-}" = --wine ]; then
  run=(wine)
  windows=1
  shift
fi
tests=$1 example=$2 yfvision=$3 table_sim=$4 data=$5 pictures=$6 bot_pictures=$7
work=$(mktemp -d)
table=
trap '[ -n "$table" ] && kill "$table" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "capi: FAILED: $*"
  exit 1
}
# A path as the programs take it.
path() { if [ "$windows" = 1 ]; then echo "Z:$1"; else echo "$1"; fi; }

for text in digits:12/34 number:4096 letters:BA; do
  "${run[@]}" "$yfvision" render-text "$(path "$work/${text%%:*}.bmp")" "${text#*:}" ||
    fail "yfvision render-text ${text#*:}"
done

"${run[@]}" "$table_sim" --mode gallery --log "$(path "$work/table.log")" >/dev/null 2>&1 &
table=$!
for _ in $(seq 1 600); do
  grep -q '"event":"ready"' "$work/table.log" 2>/dev/null && break
  sleep 0.1
done
grep -q '"event":"ready"' "$work/table.log" 2>/dev/null || fail "table-sim is not ready after 60 s"

flags=(--table)
[ "$windows" = 0 ] && flags+=(--own-image)
"${run[@]}" "$tests" "$(path "$data")" "$(path "$pictures")" "$(path "$bot_pictures")" \
  "$(path "$work")" "${flags[@]}" || fail "capi_tests"
"${run[@]}" "$example" qmzr3.14159265358979323846264338 "斗牛1百场 " HELLO 游戏框架 \
  "$(path "$bot_pictures/QuickJoinTemplate.bmp")" || fail "the C example"
for _ in $(seq 1 100); do
  [ "$(grep -c '"msg":"WM_LBUTTONUP".*"hit":"QuickJoinTemplate"' "$work/table.log")" -ge 2 ] && exit 0
  sleep 0.1
done
echo "table-sim's mouse events:"
grep '"event":"mouse"' "$work/table.log"
fail "table-sim logged fewer than two clicks on the quick-join button"
