#!/usr/bin/env bash
# The release files and the installed library as their users meet them, made
# from builds that exist already:
#   - the library installed from each build, and examples/find_and_click
#     (and the C one, examples/find_and_click_c, against the installed C
#     interface) built against the installed tree only (CMake natively and with MinGW,
#     pkg-config natively); natively it finds a picture in table-sim's window
#     and its click lands on it; the Windows build runs under Wine;
#   - scripts/package's files; the Linux wheel installed into a fresh venv
#     and the package's tests run there (wheel_install.sh); the .deb installed with apt-get, its
#     programs run from /usr/bin, then purged without a trace, unless the
#     machine has a yunfan package already (deb_install.sh); the zip
#     unpacked into an empty folder and its programs run from there under
#     Wine.
#
#   release_files.sh RELEASE_BUILD MINGW_BUILD
#
# The release build must have built yunfan, yfvision, table-sim and
# yunfan_vision; the mingw build yunfan, yfvision and yunfan_vision. Installing the .deb needs root (or sudo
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
trap 'rm -rf "$work"' EXIT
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

# The C example against the installed C interface alone: its header and
# shared library natively, its header and DLL (linked directly) with MinGW.
step install-c-native 60 cmake --install "$release" --component shared-library --prefix "$work/c-native"
step install-c-mingw 60 cmake --install "$mingw" --component shared-library --prefix "$work/c-mingw"
c_example=$src/examples/find_and_click_c/find_and_click.c
step example-c-native 120 sh -c "cc -std=c99 -O1 -Wall -Werror '$c_example' -I'$work/c-native/include' \
  -L'$work/c-native/lib' -lyunfan-vision -Wl,-rpath,'$work/c-native/lib' -o '$work/find_and_click_c'"
mkdir -p "$work/example-c-mingw"
cp "$work/c-mingw/bin/yunfan-vision.dll" "$work/example-c-mingw/"
step example-c-mingw 120 sh -c "x86_64-w64-mingw32-gcc-posix -std=c99 -O1 -Wall -Werror '$c_example' \
  -I'$work/c-mingw/include' '$work/example-c-mingw/yunfan-vision.dll' -lshell32 \
  -o '$work/example-c-mingw/find_and_click.exe'"

# Natively: the picture found in table-sim's game frame and clicked there,
# by both builds of the example and by the C one; the gallery shows every picture and stays
# as it is when clicked.
"$release/app/yunfan" --export-pictures "$work/pictures" >/dev/null 2>&1 ||
  fail "yunfan --export-pictures"
cat >"$work/click.sh" <<SCRIPT
"$release/tools/table-sim/table-sim" --mode gallery --log "$work/table.log" >/dev/null 2>&1 &
table=\$!
trap 'kill \$table 2>/dev/null' EXIT
for _ in \$(seq 1 300); do grep -q '"event":"ready"' "$work/table.log" 2>/dev/null && break; sleep 0.1; done
for program in "$work/example-native/find_and_click" "$work/find_and_click_pc" "$work/find_and_click_c"; do
  "\$program" qmzr3.14159265358979323846264338 "斗牛1百场 " HELLO 游戏框架 \
    "$work/pictures/QuickJoinTemplate.bmp" || exit 1
done
for _ in \$(seq 1 50); do
  [ "\$(grep -c '"msg":"WM_LBUTTONUP".*"hit":"QuickJoinTemplate"' "$work/table.log")" -ge 3 ] && exit 0
  sleep 0.1
done
echo "table-sim logged no click on the picture:"; grep '"event":"mouse"' "$work/table.log"
exit 1
SCRIPT
step example-clicks 90 "$src/scripts/own-display" bash "$work/click.sh"
points=$(sort -u "$work/example-clicks.log")
[ "$(wc -l <"$work/example-clicks.log")" = 3 ] && [[ "$points" =~ ^[0-9]+\ [0-9]+$ ]] ||
  fail "find_and_click's points: $(cat "$work/example-clicks.log")"

# --- the release files ----------------------------------------------------
step package 300 "$src/scripts/package" --release "$release" --mingw "$mingw" --out "$work/out"
deb=$work/out/yunfan_${version}_amd64.deb
zip=$work/out/yunfan-$version-win64.zip
(cd "$work/out" && sha256sum -c --quiet "yunfan-$version.sha256") >"$work/sums.log" 2>&1 ||
  fail "the SHA-256 sums do not match: $(cat "$work/sums.log")"

# The Linux wheel installed by pip into a fresh venv, the package's tests
# run there; the Windows wheel holds the DLL.
step wheel 180 "$here/wheel_install.sh" "$work/out/yunfan-$version-py3-none-linux_x86_64.whl" \
  "$src" "$release/tools/yfvision/yfvision" "$release/tools/table-sim/table-sim"
python3 -c 'import sys, zipfile; names = zipfile.ZipFile(sys.argv[1]).namelist()
sys.exit(0 if "yunfan/yunfan-vision.dll" in names and "yunfan/__init__.py" in names else 1)' \
  "$work/out/yunfan-$version-py3-none-win_amd64.whl" || fail "the Windows wheel has no DLL"

# The .deb carries the C interface.
dpkg-deb -c "$deb" >"$work/deb-files.log" 2>&1 || fail "dpkg-deb cannot list $deb"
for file in /usr/lib/libyunfan-vision.so /usr/include/yunfan/vision.h; do
  grep -q " \.$file\$" "$work/deb-files.log" || fail "the .deb has no $file"
done

# The .deb, installed as a user installs it, its programs run from there,
# then purged; a yunfan package the machine has already is left alone.
"$here/deb_install.sh" "$deb" "$version" "$picture" || fail "the .deb (deb_install.sh)"

# The zip, unpacked into an empty folder, its programs run from there.
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
folder=$work/unzipped/yunfan-$version-win64
same "the zip's files" "CHANGELOG.txt
README.txt
include/yunfan/vision.h
licenses/CLI11.txt
licenses/GCC-runtime.txt
licenses/GPL-3.txt
licenses/MinGW-w64-runtime.txt
yfvision.exe
yunfan-vision.dll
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
wine "$work/example-c-mingw/find_and_click.exe" NoSuchClass NoSuchTitle "Z:$picture"
echo "exit \$?"
SCRIPT
step example-under-wine 120 "$src/scripts/own-display" --wine bash "$work/example-wine.sh"
[ "$(grep -c "^find_and_click: no window of class 'NoSuchClass' titled 'NoSuchTitle'" \
  "$work/example-under-wine.log")" = 2 ] && [ "$(grep -c "^exit 1" "$work/example-under-wine.log")" = 2 ] ||
  fail "find_and_click.exe under Wine: $(cat "$work/example-under-wine.log")"

echo "release_files: passed ($(cd "$work/out" && ls -l "$(basename "$zip")" "$(basename "$deb")" |
  awk '{printf "%s%s %s bytes", (NR > 1 ? "; " : ""), $NF, $5}'))"
