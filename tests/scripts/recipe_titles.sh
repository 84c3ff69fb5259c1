#!/usr/bin/env bash
# The recipe for pictures of one's own finds the table by its window title:
# each title the bot looks for (bot/table_locator.cpp) is named there, in
# README.md and in both languages of the Windows zip's README.txt.
#
#   recipe_titles.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
fail() {
  echo "recipe_titles: FAILED: $*"
  exit 1
}

# The tables' titles; the game frame's, inside either table, is the same.
mapfile -t titles < <(sed -n '/kGameFrameTitle/!s/^constexpr std::string_view k[A-Za-z]*Title = "\(.*\)";.*/\1/p' \
  "$src/bot/table_locator.cpp")
[ "${#titles[@]}" -ge 2 ] || fail "bot/table_locator.cpp names ${#titles[@]} table titles, not two or more"

# section FILE FIRST_LINE: the lines from FIRST_LINE to the next heading.
section() {
  awk -v first="$2" '$0 == first { on = 1; print; next } on && /^(#|-- )/ { exit } on' "$1"
}
recipes=(
  "README.md:### Pictures of your own"
  "packaging/windows/README.txt:使用自己的图片（客户端更新或显示缩放不是 100% 时）"
  "packaging/windows/README.txt:Pictures of your own (after a client update, or at display scaling other"
)
for recipe in "${recipes[@]}"; do
  text=$(section "$src/${recipe%%:*}" "${recipe#*:}")
  [ -n "$text" ] || fail "${recipe%%:*} has no section '${recipe#*:}'"
  for title in "${titles[@]}"; do
    grep -qF -- "$title" <<<"$text" || fail "${recipe%%:*}, '${recipe#*:}', does not name the title '$title'"
  done
done
echo "recipe_titles: OK (${titles[*]})"
