#!/usr/bin/env bash
# The figures of docs/qt-free-panel.md that scripts/measure-startup --peers does not take,
# under Xvfb in interleaved rounds (medians):
#  - the options dialog in a process of its own (siphost --options with no host running):
#    start to the dialog's first paint, and that process's memory 0.3 s later;
#  - the dialog opened in a running host: siphost --options to the dialog's first paint, and
#    the host's memory before it opens, while it is open and once it is closed (Escape);
#  - a press over the S key to the held key on screen, siphost and qt_free_panel (press_probe;
#    siphost holds the held key's paint up to 16 ms for the lift, see platform/window);
#  - libraries mapped (count, and the size of their files) by qt_free_panel, the bare Qt
#    panel, siphost and the standalone dialog.
# Usage: bench/render/qt_free_panel/measure.sh [ROUNDS]   (TAVORN_BUILD_DIR: default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
bin=${TAVORN_BUILD_DIR:-$root/build}/bin
rounds=${1:-15}
for p in siphost libtavorn.so paint_probe press_probe qt_free_panel bare_qt_panel; do
  [ -e "$bin/$p" ] || { echo "measure.sh: build first ($bin/$p missing)" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "measure.sh: xdotool missing (scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "measure.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display") XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
"$bin/siphost" --register "$bin/libtavorn.so"

rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { sed -n "s/^$1 //p" <<<"$2"; }
closeDialog() {
  local w
  w=$(xdotool search --name "Tavorn options" 2>/dev/null | head -n 1) || true
  [ -n "$w" ] && xdotool windowfocus --sync "$w" key Escape
  for _ in $(seq 100); do xdotool search --name "Tavorn options" >/dev/null 2>&1 || return 0; sleep 0.02; done
}

own=() ownRss=() inHost=() hostBefore=() hostOpen=() hostAfter=() pressHost=() pressFree=()
for i in $(seq "$rounds"); do
  out=$("$bin/paint_probe" "$bin/siphost" --options 2>/dev/null)
  own+=("$(field first-paint-us "$out")") ownRss+=("$(field rss-kb "$out")")

  "$bin/siphost" 2>/dev/null &
  host=$!
  sleep 1  # shown and settled
  hostBefore+=("$(rss "$host")")
  out=$("$bin/paint_probe" "$bin/siphost" --options 2>/dev/null)
  inHost+=("$(field first-paint-us "$out")")
  hostOpen+=("$(rss "$host")")
  closeDialog
  sleep 0.3
  hostAfter+=("$(rss "$host")")
  "$bin/siphost" --quit
  wait "$host"

  out=$("$bin/press_probe" --rounds 5 "$bin/siphost" 2>/dev/null)
  pressHost+=("$(field median-us "$out")")
  out=$("$bin/press_probe" --rounds 5 "$bin/qt_free_panel" 2>/dev/null)
  pressFree+=("$(field median-us "$out")")
done
ms() { awk '{printf "%.1f", $1/1000}' <<<"$1"; }
mb() { awk '{printf "%.1f", $1/1024}' <<<"$1"; }
echo "options dialog, own process: first paint $(ms "$(median "${own[@]}")") ms, RSS $(mb "$(median "${ownRss[@]}")") MB"
echo "options dialog, in the running host: first paint $(ms "$(median "${inHost[@]}")") ms;" \
  "host RSS $(mb "$(median "${hostBefore[@]}")") MB before, $(mb "$(median "${hostOpen[@]}")") MB open," \
  "$(mb "$(median "${hostAfter[@]}")") MB closed"
echo "press to held key on screen: siphost $(ms "$(median "${pressHost[@]}")") ms," \
  "qt_free_panel $(ms "$(median "${pressFree[@]}")") ms"
echo "(medians of $rounds interleaved rounds; press: each round's median of 5 presses)"

libraries() {
  local pid=$1 name=$2 files
  files=$(grep -o '/[^ ]*\.so[.0-9]*' "/proc/$pid/maps" | sort -u)
  printf '%-22s %4d libraries %7.1f MB of files\n' "$name" "$(wc -l <<<"$files")" \
    "$(xargs stat -L -c %s <<<"$files" | awk '{s += $1} END {print s / 1048576}')"
}
for p in qt_free_panel bare_qt_panel siphost "siphost --options"; do
  # shellcheck disable=SC2086 # the command's words
  $bin/$p 2>/dev/null &
  pid=$!
  sleep 1.5
  libraries "$pid" "$p"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
