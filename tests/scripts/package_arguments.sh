#!/usr/bin/env bash
# scripts/package run from a folder other than the checkout, with relative
# --release, --mingw and --out: each is taken from where it was run. Two
# made-up builds (a CMakeCache.txt naming a version) stand in for real ones,
# so nothing is built or packed:
#   - builds of two versions are refused, naming both folders as the caller
#     meant them;
#   - --dry-run names the five files it would write in the caller's --out,
#     and writes nothing.
#
#   package_arguments.sh SOURCE_DIR
set -uo pipefail
package=$(cd "$1" && pwd)/scripts/package
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
fail() {
  echo "package_arguments: FAILED: $*"
  exit 1
}

made_up_build() {
  mkdir -p "$here/$1"
  echo "CMAKE_PROJECT_VERSION:STATIC=$2" >"$here/$1/CMakeCache.txt"
}
made_up_build release 9.8.7
made_up_build mingw 9.8.7
made_up_build old-mingw 1.0.0
cd "$here" || fail "cd $here"

message=$(timeout 30 "$package" --release release --mingw old-mingw --out out 2>&1)
status=$?
[ "$status" = 1 ] && [ "$message" = "package: $here/release is 9.8.7 but $here/old-mingw is '1.0.0'" ] ||
  fail "two versions: exit $status, said: $message"

message=$(timeout 30 "$package" --dry-run --out out --release ./release --mingw mingw 2>&1)
status=$?
expected="package: would pack $here/release and $here/mingw (version 9.8.7) into:
  $here/out/yunfan-9.8.7-win64.zip
  $here/out/yunfan_9.8.7_amd64.deb
  $here/out/yunfan-9.8.7-py3-none-linux_x86_64.whl
  $here/out/yunfan-9.8.7-py3-none-win_amd64.whl
  $here/out/yunfan-9.8.7.sha256"
[ "$status" = 0 ] && [ "$message" = "$expected" ] ||
  fail "--dry-run: exit $status, said:
$message
instead of:
$expected"
[ -e out ] && fail "--dry-run made $here/out"
echo "package_arguments: OK"
