#!/usr/bin/env bash
# `yunfan --trace DIR` with a folder of the user's: refused with exit 2 and
# the reason before any window, so even with no display to open one the
# message is the trace's. The user's page stays as it was. And --trace-keep
# says its cap in --help and refuses a number above it.
#
#   trace_folder.sh YUNFAN
set -uo pipefail
yunfan=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "trace_folder: FAILED: $*"
  exit 1
}

mkdir "$dir/mine"
echo "<p>the user's own page</p>" >"$dir/mine/index.html"
cp "$dir/mine/index.html" "$dir/page.copy"
env -u DISPLAY "$yunfan" --trace "$dir/mine" >"$dir/out" 2>"$dir/err"
code=$?
cat "$dir/err"
[ "$code" = 2 ] || fail "exit $code, not 2"
grep -q "^yunfan: --trace: .*no trace made it" "$dir/err" || fail "the reason is not the trace's"
cmp -s "$dir/mine/index.html" "$dir/page.copy" || fail "the user's index.html changed"
[ "$(ls -A "$dir/mine")" = index.html ] || fail "files were added: $(ls -A "$dir/mine")"

"$yunfan" --help >"$dir/help" || fail "--help failed"
grep -q -- "--trace-keep.*1 to 3000" "$dir/help" || fail "--help does not say the cap of --trace-keep"
env -u DISPLAY "$yunfan" --trace "$dir/new" --trace-keep 3001 >/dev/null 2>"$dir/err"
code=$?
[ "$code" = 2 ] || fail "--trace-keep 3001: exit $code, not 2"
[ ! -e "$dir/new" ] || fail "--trace-keep 3001 made the folder"
echo "trace_folder: OK"
