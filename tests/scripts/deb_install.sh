#!/usr/bin/env bash
# The .deb installed with apt-get as a user installs it, its programs run
# from /usr/bin, then purged without a trace.
#
#   deb_install.sh DEB VERSION PICTURE
#
# PICTURE is a picture that yfvision finds in itself at its centre, "2 1".
# Installing needs root (or sudo without a password). A yunfan package that
# is on the machine already, in any state, is the machine's: it is left as
# it is, neither replaced nor purged, and the .deb is not installed. Without
# root, or beside such a package, this says why it installs nothing and
# exits 0. One run at a time installs (/tmp/yunfan-deb-test.lock).
set -uo pipefail
deb=$1
version=$2
picture=$3

work=$(mktemp -d)
deb_installed=0
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo -n); fi
purge() {
  DEBIAN_FRONTEND=noninteractive timeout 120 "${sudo[@]}" apt-get purge -y -qq \
    -o DPkg::Lock::Timeout=60 yunfan >>"$work/purge.log" 2>&1
}
cleanup() {
  [ "$deb_installed" = 1 ] && purge
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a time limit), the package is still purged.
trap 'exit 143' TERM INT

fail() {
  echo "deb_install: FAILED: $*"
  exit 1
}

# same WHAT EXPECTED ACTUAL
same() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# Prints the yunfan package the machine has (its state and version), if any:
# dpkg knows a removed package whose configuration files are kept as well.
package_on_the_machine() {
  local state
  state=$(dpkg-query -W -f='${db:Status-Status} ${Version}' yunfan 2>/dev/null) || return 0
  case "$state" in
    "" | not-installed*) ;;
    *) echo "$state" ;;
  esac
}

if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "deb_install: the .deb is not installed: neither root nor password-free sudo"
  exit 0
fi
exec 9>/tmp/yunfan-deb-test.lock
flock -w 300 9 || fail "another run holds /tmp/yunfan-deb-test.lock"
# Asked once the lock is held: a package another run installed is gone by
# then, and one still there is the machine's own.
present=$(package_on_the_machine)
if [ -n "$present" ]; then
  echo "deb_install: the .deb is not installed: this machine has a yunfan package" \
    "(${present% *}, version ${present##* }), which is left as it is"
  exit 0
fi

deb_installed=1
DEBIAN_FRONTEND=noninteractive timeout -k 5 300 "${sudo[@]}" apt-get install -y -qq \
  --no-install-recommends -o DPkg::Lock::Timeout=60 "$deb" >"$work/install.log" 2>&1 ||
  { tail -n 40 "$work/install.log"; fail "apt-get install $deb"; }
dpkg-query -L yunfan >"$work/deb-files"
for file in /usr/bin/yunfan /usr/bin/yfvision /usr/bin/table-sim \
  /usr/share/applications/yunfan.desktop /usr/share/icons/hicolor/32x32/apps/yunfan.png; do
  grep -qx "$file" "$work/deb-files" || fail "the package has no $file"
done
for program in yunfan yfvision table-sim; do
  same "/usr/bin/$program --version" "$program $version" "$(timeout 30 "/usr/bin/$program" --version)"
  ldd "/usr/bin/$program" >"$work/ldd-$program.log" 2>&1
  grep -q "not found" "$work/ldd-$program.log" && fail "/usr/bin/$program: $(grep 'not found' "$work/ldd-$program.log")"
done
# Read from a file: a pipe into grep -q under pipefail fails whenever ldd is
# still writing when grep has its match.
grep -q libfltk "$work/ldd-yunfan.log" ||
  fail "/usr/bin/yunfan is not linked against Debian's libfltk"
same "/usr/bin/yfvision find" "2 1" "$(cd / && timeout 30 /usr/bin/yfvision find "$picture" "$picture")"
purge || { tail -n 40 "$work/purge.log"; fail "apt-get purge yunfan"; }
deb_installed=0
[ -n "$(package_on_the_machine)" ] && fail "yunfan is still on the machine after the purge"
while read -r file; do
  [ -f "$file" ] && fail "$file is left after the purge"
done <"$work/deb-files"
echo "deb_install: installed, run and purged"
