#!/usr/bin/env bash
# The trace's page as a person opens it: from the disk (file://, no server)
# in a browser. A small trace is written, headless Chromium takes a
# screenshot of the page, and the felt colour of the made-up capture must
# cover most of three pictures in it.
#
#   trace_page.sh TRACE_WRITER [SCREENSHOT_COPY]
#
# Exit 77 (skipped) when chromium or ImageMagick is not installed.
set -uo pipefail
writer=$1
copy=${2:-}

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "trace_page: SKIPPED: chromium is not installed (scripts/setup installs it)"
  exit 77
fi
if ! command -v convert >/dev/null; then
  echo "trace_page: SKIPPED: ImageMagick's convert is not installed"
  exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "trace_page: FAILED: $*"
  exit 1
}

"$writer" "$dir/trace" || fail "the trace was not written"
[ -s "$dir/trace/index.html" ] || fail "no index.html"

# The browser's own profile and caches stay in the throwaway directory.
HOME=$dir timeout 90 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --force-color-profile=srgb --user-data-dir="$dir/profile" --window-size=1000,800 \
  --screenshot="$dir/shot.png" "file://$dir/trace/index.html" >"$dir/browser.log" 2>&1
[ -s "$dir/shot.png" ] || { cat "$dir/browser.log"; fail "chromium took no screenshot"; }
[ -n "$copy" ] && cp "$dir/shot.png" "$copy"

# Pixels of the felt colour (#2E8B57), give or take a little rounding.
felt=$(convert "$dir/shot.png" -alpha off -fuzz 2% -fill black +opaque "#2E8B57" -fill white \
  -opaque "#2E8B57" -format "%[fx:round(mean*w*h)]" info:)
# Each 200 x 150 capture has about 23000 felt pixels around its cards and
# buttons; the marks cover a few.
echo "trace_page: $felt pixels of the captures' felt in the screenshot"
[ "$felt" -ge 60000 ] || fail "the three pictures do not show ($felt felt pixels)"
echo "trace_page: OK"
