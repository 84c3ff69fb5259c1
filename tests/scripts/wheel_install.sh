#!/usr/bin/env bash
# The Linux wheel as a user installs it: pip install into a fresh venv (with
# Debian's NumPy, PIL and pytest seen through --system-site-packages, and no
# network), then the package's tests run against the installed package and
# the library inside it, on a display of their own.
#
#   wheel_install.sh WHEEL SOURCE_DIR YFVISION TABLE_SIM
set -uo pipefail
# Made absolute: the tests run from a folder of their own.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
wheel=$(absolute "$1") src=$(cd "$2" && pwd) yfvision=$(absolute "$3") table_sim=$(absolute "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "wheel_install: FAILED: $*"
  exit 1
}

/usr/bin/python3 -m venv --system-site-packages "$work/venv" || fail "no venv could be made"
"$work/venv/bin/pip" install --no-index --no-deps --disable-pip-version-check -q "$wheel" ||
  fail "pip install $wheel"
where=$(cd "$work" && env -u YUNFAN_VISION_LIBRARY "$work/venv/bin/python" -c \
  'import yunfan, os; print(os.path.dirname(yunfan._native._library_path()))') ||
  fail "the installed package does not import"
[[ "$where" == "$work/venv/"* ]] || fail "the library loaded is not the wheel's: $where"
cp -r "$src/python/tests" "$work/tests"
(cd "$work" && env -u YUNFAN_VISION_LIBRARY YUNFAN_TEST_INSTALLED=1 PYTHONDONTWRITEBYTECODE=1 \
  YFVISION="$yfvision" TABLE_SIM="$table_sim" YF_BOT_PICTURE_DIR="$src/bot/pictures" \
  "$src/scripts/own-display" "$work/venv/bin/python" -m pytest -q -p no:cacheprovider tests) ||
  fail "the package's tests against the installed wheel"
echo "wheel_install: $(basename "$wheel") installed and tested in a fresh venv"
