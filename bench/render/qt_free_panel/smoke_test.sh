#!/usr/bin/env bash
# qt_free_panel under Xvfb: its window shows exactly the picture it painted, and a press
# over a key changes the picture there (the held key). Skips (77) without Xvfb.
# Usage: smoke_test.sh BIN_DIR
set -euo pipefail
bin=$1
command -v Xvfb >/dev/null || { echo "Xvfb missing (scripts/setup installs it)"; exit 77; }
work=$(mktemp -d)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
timeout 20 "$bin/qt_free_panel" --check-shown
timeout 30 "$bin/press_probe" --rounds 3 "$bin/qt_free_panel"
