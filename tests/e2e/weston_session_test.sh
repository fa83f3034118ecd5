#!/usr/bin/env bash
# siphost as the input method weston starts itself (weston.ini [input-method]): its panel is
# weston's input panel, typing goes through the input-method context of the active text
# input. weston runs on its X11 backend inside Xvfb, so that clicks on its window (xdotool)
# reach the panel as real pointer events (the headless backend has no seat at all), as an
# unprivileged user it creates when run as root. A text-input-v1 client prints what arrives.
#   weston_session_test.sh BIN_DIR
# Exit 0: passed; 77: skipped (the reason on standard output); else failed.
set -uo pipefail
bin=$(cd "$1" && pwd)
. "$(dirname "$0")/session_as_user.sh"
skip() { echo "SKIP: $*"; exit 77; }
fail() {
  echo "FAIL: $*"
  [ -n "${last_tap:-}" ] && echo "last tap at $last_tap, colour there now $(pixel ${last_tap% (*}),"\
    "the pointer: $(run xdotool getmouselocation 2>&1)"
  dump
  exit 1
}
command -v weston >/dev/null || skip "weston is not installed (scripts/setup installs it)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/setup installs it)"
command -v xdotool >/dev/null || skip "xdotool is not installed (scripts/setup installs it)"
command -v python3 >/dev/null || skip "python3 is missing (to read the screen)"

take_test_user "weston runs as"

make_work tavorn-weston
mkdir -p "$work/fb"

# The X server weston draws into; its screen is also a file to read pixels from.
Xvfb -displayfd 5 -fbdir "$work/fb" -screen 0 1024x768x24 -nolisten tcp \
  5>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
have_display() { [ -s "$work/display" ]; }
wait_for 100 have_display || skip "Xvfb did not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
display=":$(head -1 "$work/display")"

# Runs a command as the user in the session's environment.
run() {
  "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" WAYLAND_DISPLAY=wayland-tavorn DISPLAY="$display" "$@"
}

run "$bin/siphost" --register "$bin/libtavorn.so" >"$work/register.log" 2>&1 ||
  fail "cannot register the module"

# weston starts siphost as its input method (with the socket it hands over) and restarts
# it should it end; the protocol log shows what weston really sends.
cat >"$work/input-method.sh" <<SCRIPT
#!/bin/sh
exec env WAYLAND_DEBUG=1 "$bin/siphost" >>"$work/home/siphost.out" 2>>"$work/home/siphost.log"
SCRIPT
chmod 755 "$work/input-method.sh"
background=336699
cat >"$work/weston.ini" <<INI
[core]
shell=desktop-shell.so
[shell]
panel-position=none
background-color=0xff$background
[input-method]
path=$work/input-method.sh
INI
# start_weston ARGS: weston with its output's size (and scale), siphost answering in it.
start_weston() {
  run weston --backend=x11-backend.so --use-pixman "$@" \
    --socket=wayland-tavorn --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
  weston_pid=$!
  pids+=($weston_pid)
  wait_for 150 host_ready || {
    grep -q "launching '$work/input-method.sh'" "$work/weston.log" ||
      skip "weston did not start here: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"
    fail "weston started siphost, but it never answered"
  }
}
host_ready() { run "$bin/siphost" --locate 0x41 >/dev/null 2>&1; }
start_weston --width=800 --height=600
grep -q 'set_toplevel(wl_output@[0-9]*, 0)' "$work/home/siphost.log" ||
  fail "the panel is not weston's input panel at the output's bottom centre"

# What weston shows: the colour of output pixel X Y (weston's window sits at the screen's
# top left corner).
pixel() {
  python3 - "$work/fb/Xvfb_screen0" "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
bytes_per_line, bits_per_pixel, ncolors = h[12], h[11], h[19]
at = h[0] + ncolors * 12 + int(sys.argv[3]) * bytes_per_line + int(sys.argv[2]) * bits_per_pixel // 8
print('%06x' % (struct.unpack('<I' if h[7] == 0 else '>I', data[at:at + 4])[0] & 0xffffff))
PY
}
# The bottom row at three points: the panel covers all, a client window (300 surface pixels
# wide, 600 at scale 2) leaves one at least.
background_points() {
  local n=0 x
  for x in 5 400 795; do [ "$(pixel $x 598)" = "$background" ] && n=$((n + 1)); done
  echo $n
}
panel_hidden() { [ "$(background_points)" -ge 1 ]; }
panel_shown() { [ "$(background_points)" -eq 0 ]; }

# start_client NAME: the text-input-v1 client, its commands from descriptor 4.
start_client() {
  mkfifo "$work/$1.commands"
  client_out="$work/$1.out"
  run "$bin/wl_key_client" --seconds 120 --text-input-v1 <"$work/$1.commands" \
    >"$client_out" 2>"$work/$1.log" &
  pids+=($!)
  exec 4>"$work/$1.commands"
  wait_for 100 grep -qa READY "$client_out" || fail "the client never got the keyboard focus"
}
start_client client
# Without an active text input weston keeps the input panel off the screen.
wait_for 50 panel_hidden || fail "the panel is on the screen with no text input active"

echo enable >&4
wait_for 50 grep -qa ENABLED "$client_out" || fail "the client did not activate its text input"
wait_for 50 panel_shown || fail "activating the text input did not bring the panel up"
grep -q 'zwp_input_method_v1@[0-9]*\.activate' "$work/home/siphost.log" ||
  fail "weston gave siphost no input-method context"
echo "ok: the text input's activation brings the input panel up"
# TAVORN_WESTON_SCREENSHOT=FILE.png keeps a picture of weston's output now, to look at.
if [ -n "${TAVORN_WESTON_SCREENSHOT:-}" ]; then
  python3 - "$work/fb/Xvfb_screen0" "$TAVORN_WESTON_SCREENSHOT" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
bytes_per_line, ncolors, start = h[12], h[19], h[0] + h[19] * 12
rows = b''
for y in range(600):  # 32-bit pixels, blue first, to rows of RGB
    line = data[start + y * bytes_per_line:start + y * bytes_per_line + 800 * 4]
    rgb = bytearray(800 * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
    rows += b'\0' + bytes(rgb)
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
open(sys.argv[2], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 800, 600, 8, 2, 0, 0, 0))
                             + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
PY
fi

tap() {
  local at
  at=$(run "$bin/siphost" --locate "$1") || fail "no key $1 on the panel"
  # In from outside weston's window, as a hand would come: weston takes the pointer anew.
  last_tap="$at ($1)"
  run xdotool mousemove 1000 700 mousemove ${at% *} ${at#* } click 1 || fail "xdotool cannot click"
  sleep 0.05
}
commits() { grep -a '^COMMIT' "$client_out" | sed 's/^COMMIT "\(.*\)"$/\1/' | tr -d '\n'; }
keysyms() { grep -a '^KEYSYM' "$client_out"; }
commits_are() { [ "$(commits)" = "$1" ]; }
keysyms_at_least() { [ "$(keysyms | wc -l)" -ge "$1" ]; }
expect_keysyms() {  # expect_keysyms COUNT EXPECTED-LINES (all since the start)
  wait_for 50 keysyms_at_least "$1"
  [ "$(keysyms)" = "$2" ] || fail "$(printf 'expected:\n%s\ngot:\n%s' "$2" "$(keysyms)")"
}

# "Hello, World!" arrives as committed text, then Enter, Backspace, Ctrl+A and the editing
# keys as keysyms with the modifiers held for them.
for k in 0x10 0x48 0x45 0x4C 0x4C 0x4F 0xBC 0x20 0x10 0x57 0x4F 0x52 0x4C 0x44 0x10 0x31; do
  tap $k
done
wait_for 50 commits_are "Hello, World!" || fail "committed: \"$(commits)\""
keysyms_at_least 1 && fail "keysyms among the text: $(keysyms)"
echo "ok: \"Hello, World!\" committed"
for k in 0x0D 0x08 0x11 0x41 0x25 0x10 0x25 0x2E; do tap $k; done
expect_keysyms 12 'KEYSYM Return pressed -
KEYSYM Return released -
KEYSYM BackSpace pressed -
KEYSYM BackSpace released -
KEYSYM a pressed Control
KEYSYM a released Control
KEYSYM Left pressed -
KEYSYM Left released -
KEYSYM Left pressed Shift
KEYSYM Left released Shift
KEYSYM Delete pressed -
KEYSYM Delete released -'
echo "ok: Enter, Backspace, Ctrl+A, Left, Shift+Left and Delete as keysyms"
# Later taps are plain again.
tap 0x47
wait_for 50 commits_are "Hello, World!g" || fail "committed: \"$(commits)\""

echo disable >&4
wait_for 50 grep -qa DISABLED "$client_out" || fail "the client did not deactivate its text input"
wait_for 50 panel_hidden || fail "deactivating the text input did not take the panel down"
grep -q 'zwp_input_method_v1@[0-9]*\.deactivate' "$work/home/siphost.log" ||
  fail "weston did not end the input-method context"
echo "ok: deactivating the text input takes the panel down"

# Hidden by hand while a text input is active, the panel leaves the screen; shown by hand
# it comes back.
echo enable >&4
wait_for 50 panel_shown || fail "a second activation did not bring the panel up"
run "$bin/siphost" --toggle >/dev/null || fail "cannot hide the panel"
wait_for 50 panel_hidden || fail "siphost --toggle did not hide the panel"
run "$bin/siphost" --toggle >/dev/null || fail "cannot show the panel"
wait_for 50 panel_shown || fail "siphost --toggle did not show the panel again"
echo "ok: hidden and shown by hand while a text input is active"
echo disable >&4
wait_for 50 panel_hidden || fail "deactivating the text input did not take the panel down"

# Hidden by hand, the panel still comes up for the next activation, types, and goes with it.
run "$bin/siphost" --toggle >/dev/null || fail "cannot hide the panel"
echo enable >&4
wait_for 50 panel_shown || fail "an activation did not bring the hidden panel up"
tap 0x48
wait_for 50 commits_are "Hello, World!gh" || fail "committed: \"$(commits)\""
unmaps() { grep -c 'wl_surface@[0-9]*\.attach(nil' "$work/home/siphost.log"; }
unmapped=$(unmaps)
echo disable >&4
wait_for 50 panel_hidden || fail "deactivating the text input did not take the panel down"
more_unmaps() { [ "$(unmaps)" -gt "$unmapped" ]; }
wait_for 50 more_unmaps || fail "siphost kept its panel up after the activation it showed it for"
echo "ok: the hidden panel shows for an activation, types, and hides with it"

# Every commit and keysym named the text input's latest state.
grep -a '^STALE' "$client_out" && fail "commits or keysyms for an old state of the text input"

# siphost started by hand (not by weston) finds no way to dock or type, and says why.
mkdir -p "$work/runtime2"
chmod 700 "$work/runtime2"
chown "$user" "$work/runtime2"
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime2" \
  WAYLAND_DISPLAY="$work/runtime/wayland-tavorn" "$bin/siphost" --backend wayland \
  >"$work/by-hand.out" 2>&1 </dev/null
status=$?
[ $status -eq 1 ] || fail "siphost by hand under weston: exit status $status"
expected="siphost: the Wayland compositor offers no zwlr_layer_shell_v1 (to dock the panel), \
zwp_virtual_keyboard_v1 (to type); its zwp_input_method_v1 serves only the input method it \
starts itself (weston: [input-method] path=siphost in weston.ini); siphost --backend x11 still \
works where DISPLAY names an X server"
[ "$(cat "$work/by-hand.out")" = "$expected" ] || fail "by hand: $(cat "$work/by-hand.out")"
echo "ok: siphost started by hand says which protocols weston lacks for it"

# At output scale 2 (an 800x600 window of 400x300 surface pixels) the panel is drawn in the
# output's pixels with buffer scale 2, and taps at the points --locate gives still type.
kill $(pgrep -P "$weston_pid") "$weston_pid" 2>/dev/null
host_gone() { ! host_ready; }
wait_for 50 host_gone || fail "siphost outlived weston"
exec 4>&-
start_weston --width=400 --height=300 --scale=2
start_client scaled-client
echo enable >&4
wait_for 50 panel_shown || fail "at scale 2 the text input's activation did not bring the panel up"
tap 0x48
tap 0x49
wait_for 50 commits_are "hi" || fail "at scale 2 committed: \"$(commits)\""
grep -q 'set_buffer_scale(2)' "$work/home/siphost.log" || fail "the panel is not at buffer scale 2"
echo disable >&4
wait_for 50 panel_hidden || fail "at scale 2 deactivating did not take the panel down"
echo "ok: at output scale 2 the panel shows, types hi and goes"

echo "PASS"
