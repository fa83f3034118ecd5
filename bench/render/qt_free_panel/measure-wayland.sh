#!/usr/bin/env bash
# siphost and qt_free_panel --wayland under sway headless (pixman, 480 x 640, no input
# devices; as the unprivileged user tavorn-wltest when run as root), in interleaved rounds:
# start to the first frame committed (--report-first-paint of each), and resident memory
# 0.3 s later; and how long starting /bin/true the same way takes (the runuser and env both
# programs start through). Medians. QT_FREE_PANEL_SCREENSHOT=FILE.png keeps a picture of the
# output with the prototype's panel (grim).
# Usage: bench/render/qt_free_panel/measure-wayland.sh [ROUNDS]   (TAVORN_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
bin=${TAVORN_BUILD_DIR:-$root/build}/bin
rounds=${1:-15}
for p in siphost libtavorn.so qt_free_panel; do
  [ -e "$bin/$p" ] || { echo "measure-wayland.sh: build first ($bin/$p missing)" >&2; exit 1; }
done
command -v sway >/dev/null || { echo "measure-wayland.sh: sway is missing (scripts/setup)" >&2; exit 1; }

user=$(id -un)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=tavorn-wltest
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  as_user=(runuser -u "$user" --)
fi
work=$(mktemp -d /tmp/tavorn-measure-XXXXXX)
chmod 755 "$work"
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
chown "$user" "$work/runtime" "$work/home"
sway_pid=
# The program a runuser process runs (its descendant of that name), or nothing.
program_of() {
  local p=$1 name=$2 child
  for _ in 1 2 3; do
    child=$(pgrep -P "$p" 2>/dev/null | head -1 || true)
    [ -n "$child" ] || return 0
    [ "$(cat "/proc/$child/comm" 2>/dev/null)" = "$name" ] && { echo "$child"; return 0; }
    p=$child
  done
}
# Ends a program started through runuser, by process id: its program first, then runuser,
# and waits until both are gone.
stop() {
  local p=$1 name=${2:-} child=
  [ -n "$name" ] && child=$(program_of "$p" "$name")
  kill $child "$p" 2>/dev/null || true
  for _ in $(seq 100); do
    if ! kill -0 "$p" 2>/dev/null && { [ -z "$child" ] || ! kill -0 "$child" 2>/dev/null; }; then
      break
    fi
    sleep 0.02
  done
  kill -9 $child "$p" 2>/dev/null || true
  wait "$p" 2>/dev/null || true
}
cleanup() {
  [ -n "$sway_pid" ] && stop "$sway_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
printf 'xwayland disable\ndefault_border none\noutput HEADLESS-1 resolution 480x640\n' >"$work/sway.config"
run() {
  "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-tavorn \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "$@"
}
run sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
  s=$(ls "$work/runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1 || true)
  [ -n "$s" ] && { ln -sf "$work/runtime/$s" "$work/runtime/wayland-tavorn"; break; }
  sleep 0.1
done
[ -e "$work/runtime/wayland-tavorn" ] || { echo "measure-wayland.sh: sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }
run "$bin/siphost" --register "$bin/libtavorn.so"

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# One start: prints "first-paint-us RSS-KB".
measure() {
  local err=$work/err started pid first program name
  name=$(basename "$1" | cut -c1-15)
  : >"$err"
  started=$(date +%s%N)
  run "$@" --report-first-paint 2>"$err" &
  pid=$!
  for _ in $(seq 500); do grep -q '^first-paint ' "$err" && break; sleep 0.01; done
  first=$(sed -n 's/^first-paint //p' "$err" | head -1)
  [ -n "$first" ] || { echo "measure-wayland.sh: $1 showed nothing" >&2; cat "$err" >&2; stop "$pid" "$name"; return 1; }
  sleep 0.3
  program=$(program_of "$pid" "$name")
  [ -n "$program" ] || { echo "measure-wayland.sh: $1 ended" >&2; cat "$err" >&2; stop "$pid"; return 1; }
  echo "$(((first - started) / 1000)) $(awk '/^VmRSS/ {print $2}' "/proc/$program/status")"
  stop "$pid" "$name"
}
hostPaint=() hostRss=() freePaint=() freeRss=() trueRun=()
for i in $(seq "$rounds"); do
  started=$(date +%s%N)
  run /bin/true
  trueRun+=("$((($(date +%s%N) - started) / 1000))")
  read -r p r < <(measure "$bin/siphost")
  hostPaint+=("$p") hostRss+=("$r")
  read -r p r < <(measure "$bin/qt_free_panel" --wayland)
  freePaint+=("$p") freeRss+=("$r")
done
if [ -n "${QT_FREE_PANEL_SCREENSHOT:-}" ] && command -v grim >/dev/null; then
  run "$bin/qt_free_panel" --wayland &
  shot=$!
  sleep 1
  run grim "$work/home/shot.png" && cp "$work/home/shot.png" "$QT_FREE_PANEL_SCREENSHOT"
  stop "$shot" qt_free_panel
fi
ms() { awk '{printf "%.1f", $1/1000}' <<<"$1"; }
mb() { awk '{printf "%.1f", $1/1024}' <<<"$1"; }
printf '%-20s %16s %8s\n' program first-frame-ms rss-mb
printf '%-20s %16s %8s\n' siphost "$(ms "$(median "${hostPaint[@]}")")" "$(mb "$(median "${hostRss[@]}")")"
printf '%-20s %16s %8s\n' qt_free_panel "$(ms "$(median "${freePaint[@]}")")" "$(mb "$(median "${freeRss[@]}")")"
printf '%-20s %16s\n' "runuser env true" "$(ms "$(median "${trueRun[@]}")")"
echo "(medians of $rounds interleaved rounds, sway headless 480x640)"
