#!/usr/bin/env bash
# The README's command blocks, run as a reader copies them: one after the
# other in one shell, from a checkout whose build/release is the build under
# test, on the display this runs on. What each command prints must be what
# the README shows under it.
#
#   readme_blocks.sh SOURCE_DIR BUILD_DIR
#
# The README's form, which this reads:
#   - a command block is a run of lines indented by four spaces or more
#     after a blank line; a line ending in "\" goes on on the next;
#   - "# " lines directly under a command are what it prints on stdout,
#     all of it, in order; a last line "..." stands for the rest; a command
#     with none under it prints nothing;
#   - a command exits with 0 unless a comment at the end of its (last) line
#     begins "exit N" ("# exit 1: nothing found"): then it exits with N;
#   - "<!-- not run: REASON -->" on the line before a block leaves it out.
# A command fails when its output differs, when it exits with another code
# than its own or when a sanitizer speaks. The folders the blocks make with
# mktemp (the README's own scratch folder) are removed afterwards.
#
# Exit 77 (skipped) when the README pastes with xclip and it is not installed.
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
readme=$src/README.md

if grep -q xclip "$readme" && ! command -v xclip >/dev/null; then
  echo "readme_blocks: SKIPPED: xclip is not installed (scripts/setup installs it)"
  exit 77
fi

# A fenced block would escape the test: the README indents its blocks.
if grep -n '^ *```' "$readme"; then
  echo "readme_blocks: FAILED: README.md has a fenced block; indent it by four spaces instead"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The checkout as the reader has it, with the build under test as its
# release build: its pictures and its programs, nothing that builds or runs
# tests, so that a block left unmarked by mistake (scripts/test, cmake) fails
# at once instead of starting a build or this test again.
root=$work/checkout
mkdir -p "$root/build"
ln -s "$src/bot" "$root/bot"
ln -s "$build" "$root/build/release"
results=$work/results
mkdir "$results"
# Where the blocks' mktemp makes its folders, so that they go with $work.
mkdir "$work/tmp"

# Each command becomes one numbered step of one shell script: run in that
# shell (so that cd, variables and jobs carry over to the next), its stdout
# and stderr and status kept; what it should print goes beside it.
awk -v results="$results" -v script="$work/script.sh" -v steps="$work/steps" '
function indent_of(line) { match(line, /^ */); return RLENGTH }
function flush_command() {
  if (command == "") return
  ++step
  printf "echo %d >\"%s/current\"\n{ %s\n} >\"%s/%d.out\" 2>\"%s/%d.err\" </dev/null; echo $? >\"%s/%d.rc\"\n",
         step, results, command, results, step, results, step, results, step > script
  printf "" > (results "/" step ".expected")
  n = split(command, lines, "\n")
  expected_status = 0
  if (match(lines[n], /[ \t]#[ \t]*exit[ \t]+[0-9]+([^0-9]|$)/)) {
    marker_text = substr(lines[n], RSTART)
    match(marker_text, /[0-9]+/)
    expected_status = substr(marker_text, RSTART, RLENGTH)
  }
  printf "%d\t%d\t%d\t%s\n", step, command_line, expected_status, lines[1] > steps
  command = ""
  last = "command"
}
BEGIN { print "cd \"$1\"" > script }
{
  line = $0
  blank = line ~ /^[ \t]*$/
  if (in_block && !blank && indent_of(line) < 4) { flush_command(); in_block = 0 }
  if (!in_block && !blank && indent_of(line) >= 4 && previous_blank) {
    in_block = 1
    skip = marker
    block_indent = indent_of(line)
    command = ""; continued = 0; last = ""
  }
  if (!blank && !in_block) marker = line ~ /^ *<!-- not run: .*-->$/
  previous_blank = blank
  if (!in_block || skip || blank) next

  text = substr(line, block_indent + 1)
  if (continued) {
    command = command "\n" text
    continued = text ~ /\\$/
    if (!continued) flush_command()
    next
  }
  if (text ~ /^#( |$)/ && last == "command") {
    printf "%s\n", substr(text, 3) >> (results "/" step ".expected")
    next
  }
  if (text ~ /^#/) next
  flush_command()
  command = text
  command_line = NR
  continued = text ~ /\\$/
  if (!continued) flush_command()
}
END { flush_command(); print "kill $(jobs -p) 2>/dev/null; wait" > script }
' "$readme"

# The blocks start table-sim, wait for its window and play; a step that
# hangs is named rather than the whole test timing out unexplained.
(cd "$root" && TMPDIR=$work/tmp timeout 240 bash "$work/script.sh" "$root" >"$work/shell.log" 2>&1)
shell_status=$?

failures=0
fail() {
  echo "readme_blocks: FAILED: README.md:$1: $2"
  failures=$((failures + 1))
}
while IFS=$'\t' read -r step line expected_status first_line; do
  if [ ! -f "$results/$step.rc" ]; then
    if [ "$shell_status" -eq 124 ] && [ "$(cat "$results/current" 2>/dev/null)" = "$step" ]; then
      fail "$line" "did not finish within the test's time: $first_line"
    else
      fail "$line" "not run (the shell stopped before it): $first_line"
      sed 's/^/    shell: /' "$work/shell.log"
    fi
    break
  fi
  status=$(cat "$results/$step.rc")
  if [ "$status" != "$expected_status" ] || grep -q "Sanitizer\|runtime error" "$results/$step.err"; then
    if [ "$status" != "$expected_status" ]; then
      fail "$line" "exit $status, not $expected_status: $first_line"
    else
      fail "$line" "a sanitizer spoke: $first_line"
    fi
    sed 's/^/    /' "$results/$step.err"
    [ "$status" -eq 127 ] &&
      echo "    (a block that cannot run here is marked <!-- not run: REASON --> on the line before it)"
    continue
  fi
  expected=$results/$step.expected
  actual=$results/$step.out
  if [ "$(tail -n 1 "$expected")" = "..." ]; then
    shown=$(($(wc -l <"$expected") - 1))
    head -n "$shown" "$expected" >"$expected.head"
    expected=$expected.head
    head -n "$shown" "$results/$step.out" >"$actual.head"
    actual=$actual.head
  fi
  if ! diff -u --label "README.md:$line" --label "what it printed" "$expected" "$actual" >"$work/diff"; then
    fail "$line" "printed other than the README shows: $first_line"
    cat "$work/diff"
    sed 's/^/    stderr: /' "$results/$step.err"
  fi
done <"$work/steps"

steps_run=$(wc -l <"$work/steps")
if [ "$failures" -gt 0 ]; then
  echo "readme_blocks: $failures of $steps_run commands failed"
  exit 1
fi
echo "readme_blocks: OK ($steps_run commands)"
