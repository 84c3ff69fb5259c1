#!/usr/bin/env bash
# deb_install.sh on a machine that has a yunfan package already leaves it as
# it is: no apt-get at all, neither install nor purge, and a line saying why.
# Stand-ins on PATH play the machine (root, dpkg's answer) and record every
# apt-get or sudo call, so nothing is installed; a machine without the
# package shows that the stand-ins are the ones called.
#
#   deb_keeps_package.sh SOURCE_DIR
set -uo pipefail
deb_install=$(cd "$1" && pwd)/tests/scripts/deb_install.sh
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
fail() {
  echo "deb_keeps_package: FAILED: $*"
  exit 1
}

mkdir "$here/bin"
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$here/bin/$1"
  chmod +x "$here/bin/$1"
}
stand_in id 'echo 0'
stand_in flock 'exit 0'
# dpkg-query -W answers with $DPKG_STATE, or as for a package dpkg never had.
stand_in dpkg-query '[ -n "$DPKG_STATE" ] && { printf "%s" "$DPKG_STATE"; exit 0; }
echo "dpkg-query: no packages found matching yunfan" >&2; exit 1'
stand_in apt-get "echo \"apt-get \$*\" >>'$here/calls'; exit 100"
stand_in sudo "echo \"sudo \$*\" >>'$here/calls'; exit 1"

# run DPKG_STATE: deb_install.sh's output and exit code in $said and $status,
# the calls it made in $calls.
run() {
  rm -f "$here/calls"
  said=$(DPKG_STATE=$1 PATH="$here/bin:$PATH" timeout 30 "$deb_install" \
    "$here/yunfan_9.8.7_amd64.deb" 9.8.7 "$here/picture.bmp" 2>&1)
  status=$?
  calls=$(cat "$here/calls" 2>/dev/null)
}

for state in "installed 0.2.0" "config-files 0.2.0" "unpacked 0.2.0"; do
  run "$state"
  [ "$status" = 0 ] && [ -z "$calls" ] ||
    fail "with yunfan ${state% *}: exit $status; calls: ${calls:-none}; said: $said"
  [ "$said" = "deb_install: the .deb is not installed: this machine has a yunfan package (${state% *}, version 0.2.0), which is left as it is" ] ||
    fail "with yunfan ${state% *}, it said: $said"
done

for state in "" "not-installed "; do
  run "$state"
  [ "$status" != 0 ] && grep -q "^apt-get install .*yunfan_9.8.7_amd64.deb$" <<<"$calls" ||
    fail "without yunfan ('$state') the .deb was not installed: exit $status; calls: ${calls:-none}; said: $said"
done
echo "deb_keeps_package: OK"
