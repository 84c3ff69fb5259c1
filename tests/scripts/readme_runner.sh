#!/usr/bin/env bash
# readme_blocks.sh itself, on small READMEs of its form: a command passes
# only with the exit code its line states (0 unless a comment says
# "exit N"), whatever it prints, and the folders the blocks make with
# mktemp are gone afterwards.
#
#   readme_runner.sh SOURCE_DIR
set -uo pipefail
runner=$(cd "$1" && pwd)/tests/scripts/readme_blocks.sh
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
fail() {
  echo "readme_runner: FAILED: $*"
  exit 1
}
mkdir -p "$here/source/bot" "$here/build"

# run README_TEXT: the runner's output and exit code in $said and $status;
# its temporary folders, and the blocks', go to $here/tmp.
run() {
  printf 'A README.\n\n%s\n\nThe end.\n' "$1" >"$here/source/README.md"
  rm -rf "$here/tmp"
  mkdir "$here/tmp"
  said=$(TMPDIR=$here/tmp timeout 60 "$runner" "$here/source" "$here/build" 2>&1)
  status=$?
}

# Each case: the block, the runner's exit code, a line it must print.
cases=(
  '    cd "$(mktemp -d)"
    touch a-file-of-the-reader
    echo hello
    # hello
    false                       # exit 1: as the line says'
  0 'readme_blocks: OK (4 commands)'

  '    true
    false'
  1 'readme_blocks: FAILED: README.md:4: exit 1, not 0: false'

  '    echo hello; false
    # hello'
  1 'readme_blocks: FAILED: README.md:3: exit 1, not 0: echo hello; false'

  '    true                        # exit 1: nothing found'
  1 'readme_blocks: FAILED: README.md:3: exit 0, not 1: true                        # exit 1: nothing found'

  '    sh -c "exit 2"              # exit 1'
  1 'readme_blocks: FAILED: README.md:3: exit 2, not 1: sh -c "exit 2"              # exit 1'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  block=${cases[i]}
  run "$block"
  [ "$status" = "${cases[i + 1]}" ] && grep -qxF -- "${cases[i + 2]}" <<<"$said" ||
    fail "with the block
$block
the runner exited $status (not ${cases[i + 1]}) or did not say '${cases[i + 2]}'; it said:
$said"
  left=$(ls -A "$here/tmp")
  [ -z "$left" ] || fail "the runner left in its temporary folder: $left"
done
echo "readme_runner: OK"
