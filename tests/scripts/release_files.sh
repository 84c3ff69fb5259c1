#!/usr/bin/env bash
# The release files and the installed library as their users meet them, made
# from builds that exist already:
#   - the library installed from each build, and examples/find_and_click
#     built against the installed tree only (CMake natively and with MinGW,
#     pkg-config natively); natively it finds a picture in table-sim's window
#     and its click lands on it; the Windows build runs under Wine;
#   - scripts/package's three files; the .deb installed with apt-get, its
#     programs run from /usr/bin, then purged without a trace; the zip
#     unpacked into an empty folder and its programs run from there under
#     Wine.
#
#   release_files.sh RELEASE_BUILD MINGW_BUILD
#
# The release build must have built yunfan, yfvision and table-sim; the
# mingw build yunfan and yfvision. Installing the .deb needs root (or sudo
# without a password). Every step has a time limit; the first failure ends
# the run, showing that step's output.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
release=$(cd "$1" && pwd)
mingw=$(cd "$2" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
picture=$src/tests/data/bmp/good/info_24bit_5x3.bmp  # found at its own centre: 2 1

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
  echo "release_files: FAILED: $*"
  exit 1
}

# step NAME SECONDS COMMAND...: the command's output goes to its own log,
# shown when it fails or overruns.
step() {
  local name=$1 seconds=$2 code=0
  shift 2
  timeout -k 5 "$seconds" "$@" >"$work/$name.log" 2>&1 || code=$?
  if [ "$code" != 0 ]; then
    tail -n 40 "$work/$name.log"
    [ "$code" = 124 ] && fail "$name: took more than ${seconds}s"
    fail "$name: exit $code"
  fi
}

# same WHAT EXPECTED ACTUAL
same() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

[ -n "$version" ] || fail "$release has no project version"
echo "release_files: version $version"

# --- the library, installed, and a program built against it ---------------
configure=()
command -v ccache >/dev/null && configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
step install-native 60 cmake --install "$release" --component library --prefix "$work/native"
step install-mingw 60 cmake --install "$mingw" --component library --prefix "$work/mingw"
# The installed text files (CMake package, pkg-config file, headers) name
# nothing of the source or build trees: the install stands on its own.
grep -rlI -e "$src" -e "$release" -e "$mingw" "$work/native" "$work/mingw" >"$work/leaks" &&
  fail "installed files name the source or build tree: $(tr '\n' ' ' <"$work/leaks")"

# The installed headers, all in one file, compile from the installed tree
# alone: nothing they include was left behind.
(cd "$work/native/include/yunfan" && find . -name '*.h' | sed 's|^\./|#include "|; s|$|"|') \
  >"$work/all_headers.cpp"
step installed-headers 120 c++ -std=c++20 -fsyntax-only -I"$work/native/include/yunfan" \
  "$work/all_headers.cpp"

step example-native 180 sh -c "cmake -S '$src/examples/find_and_click' -B '$work/example-native' \
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH='$work/native' ${configure[*]} &&
  cmake --build '$work/example-native'"
step example-mingw 180 sh -c "cmake -S '$src/examples/find_and_click' -B '$work/example-mingw' \
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE='$src/cmake/mingw-w64.cmake' \
  -DCMAKE_PREFIX_PATH='$work/mingw' ${configure[*]} && cmake --build '$work/example-mingw'"
step example-pkg-config 180 sh -c "PKG_CONFIG_PATH='$work/native/lib/pkgconfig' &&
  export PKG_CONFIG_PATH && c++ -std=c++20 -O1 '$src/examples/find_and_click/main.cpp' \
  -o '$work/find_and_click_pc' \$(pkg-config --cflags --libs yunfan)"

# Natively: the picture found in table-sim's game frame and clicked there,
# by both builds of the example; the gallery shows every picture and stays
# as it is when clicked.
"$release/app/yunfan" --export-pictures "$work/pictures" >/dev/null 2>&1 ||
  fail "yunfan --export-pictures"
cat >"$work/click.sh" <<SCRIPT
"$release/tools/table-sim/table-sim" --mode gallery --log "$work/table.log" >/dev/null 2>&1 &
table=\$!
trap 'kill \$table 2>/dev/null' EXIT
for _ in \$(seq 1 300); do grep -q '"event":"ready"' "$work/table.log" 2>/dev/null && break; sleep 0.1; done
for program in "$work/example-native/find_and_click" "$work/find_and_click_pc"; do
  "\$program" qmzr3.14159265358979323846264338 "斗牛1百场 " HELLO 游戏框架 \
    "$work/pictures/QuickJoinTemplate.bmp" || exit 1
done
for _ in \$(seq 1 50); do
  [ "\$(grep -c '"msg":"WM_LBUTTONUP".*"hit":"QuickJoinTemplate"' "$work/table.log")" -ge 2 ] && exit 0
  sleep 0.1
done
echo "table-sim logged no click on the picture:"; grep '"event":"mouse"' "$work/table.log"
exit 1
SCRIPT
step example-clicks 90 "$src/scripts/own-display" bash "$work/click.sh"
points=$(sort -u "$work/example-clicks.log")
[ "$(wc -l <"$work/example-clicks.log")" = 2 ] && [[ "$points" =~ ^[0-9]+\ [0-9]+$ ]] ||
  fail "find_and_click's points: $(cat "$work/example-clicks.log")"

# --- the release files ----------------------------------------------------
step package 300 "$src/scripts/package" --release "$release" --mingw "$mingw" --out "$work/out"
deb=$work/out/yunfan_${version}_amd64.deb
zip=$work/out/yunfan-$version-win64.zip
(cd "$work/out" && sha256sum -c --quiet "yunfan-$version.sha256") >"$work/sums.log" 2>&1 ||
  fail "the SHA-256 sums do not match: $(cat "$work/sums.log")"

# The .deb, installed as a user installs it, its programs run from there.
if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "release_files: the .deb is not installed: neither root nor password-free sudo"
else
  exec 9>/tmp/yunfan-deb-test.lock
  flock -w 300 9 || fail "another run holds /tmp/yunfan-deb-test.lock"
  deb_installed=1
  step apt-install 300 env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    --no-install-recommends -o DPkg::Lock::Timeout=60 "$deb"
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
  dpkg-query -W -f='${Status}' yunfan 2>/dev/null | grep -q 'install ok' &&
    fail "yunfan is still installed after the purge"
  while read -r file; do
    [ -f "$file" ] && fail "$file is left after the purge"
  done <"$work/deb-files"
  flock -u 9
fi

# The zip, unpacked into an empty folder, its programs run from there.
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
folder=$work/unzipped/yunfan-$version-win64
same "the zip's files" "CHANGELOG.txt
README.txt
licenses/CLI11.txt
licenses/GCC-runtime.txt
licenses/GPL-3.txt
licenses/MinGW-w64-runtime.txt
yfvision.exe
yunfan.exe" "$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
cp "$picture" "$folder/picture.bmp"
cat >"$work/zip.sh" <<SCRIPT
cd "$folder" || exit 1
wine yunfan.exe --version && wine yfvision.exe --version && wine yfvision.exe find picture.bmp picture.bmp
SCRIPT
step zip-under-wine 180 "$src/scripts/own-display" --wine bash "$work/zip.sh"
same "the unpacked programs under Wine" "yunfan $version
yfvision $version
2 1" "$(tr -d '\r' <"$work/zip-under-wine.log")"

# The Windows example runs too: no window of that class, so exit 1.
cat >"$work/example-wine.sh" <<SCRIPT
wine "$work/example-mingw/find_and_click.exe" NoSuchClass NoSuchTitle "Z:$picture"
echo "exit \$?"
SCRIPT
step example-under-wine 120 "$src/scripts/own-display" --wine bash "$work/example-wine.sh"
grep -q "^find_and_click: no window of class 'NoSuchClass' titled 'NoSuchTitle'" \
  "$work/example-under-wine.log" && grep -q "^exit 1" "$work/example-under-wine.log" ||
  fail "find_and_click.exe under Wine: $(cat "$work/example-under-wine.log")"

echo "release_files: passed ($(cd "$work/out" && ls -l "$(basename "$zip")" "$(basename "$deb")" |
  awk '{printf "%s%s %s bytes", (NR > 1 ? "; " : ""), $NF, $5}'))"
