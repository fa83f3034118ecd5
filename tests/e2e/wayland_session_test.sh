#!/usr/bin/env bash
# siphost as a Wayland input panel under a real compositor: sway headless (pixman renderer,
# no input devices) in a private runtime folder, run as an unprivileged user (sway refuses
# root). A Wayland client holds the keyboard focus and prints the keys it receives; taps
# reach the panel through a virtual pointer at the points `siphost --locate` gives. Run as
# root (as CI does) it creates that user and runs sway and the programs as it; run as an
# ordinary user it runs them as that user.
#   wayland_session_test.sh BIN_DIR
# Exit 0: passed; 77: skipped (the reason on standard output); else failed.
set -uo pipefail
bin=$(cd "$1" && pwd)
. "$(dirname "$0")/session_as_user.sh"
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; dump; exit 1; }
command -v sway >/dev/null || skip "sway is not installed (scripts/setup installs it)"

take_test_user "sway needs (it refuses root)"
if [ ${#as_user[@]} -gt 0 ]; then
  echo "run as root: sway and the programs run as the unprivileged user $user"
else
  echo "sway and the programs run as $user, who runs the test"
fi

make_work tavorn-wayland

cat >"$work/sway.config" <<'CONFIG'
xwayland disable
default_border none
output HEADLESS-1 resolution 800x600
CONFIG

# A sanitizer build keeps the options its test run gives it (the leak suppressions).
sanitizer_options=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!name:-}" ] && sanitizer_options+=("$name=${!name}")
done
# Runs a command as the user in the session's environment.
run() {
  "${as_user[@]}" env -i "${sanitizer_options[@]}" PATH=/usr/local/bin:/usr/bin:/bin \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" WAYLAND_DISPLAY=wayland-tavorn \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "$@"
}

run sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
pids+=($sway_pid)
# The program a started process id stands for (under the subshell that runs `run` and
# under runuser): the last of its line of child processes.
program() {
  local p=$1 child
  while child=$(pgrep -P "$p" | head -n 1) && [ -n "$child" ]; do p=$child; done
  echo "$p"
}
# sway names its socket wayland-N; a link under the fixed name keeps the rest simple.
found_socket() {
  local s
  s=$(ls "$work/runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1)
  [ -n "$s" ] && ln -sf "$work/runtime/$s" "$work/runtime/wayland-tavorn"
}
wait_for 100 found_socket || skip "sway headless did not start here (see its log): $(tail -n 3 "$work/sway.log" | tr '\n' ' ')"

run "$bin/siphost" --register "$bin/libtavorn.so" >"$work/register.log" 2>&1 ||
  fail "cannot register the module"

# German first, French second: their dead keys below.
run "$bin/tavorn-reg" set 'HKLM\SOFTWARE\TAVORN' LangPrimary German >/dev/null &&
  run "$bin/tavorn-reg" set 'HKLM\SOFTWARE\TAVORN' LangSecondary French >/dev/null ||
  fail "cannot choose the German and French maps"

# The user's custom texts (UTF-16 with a byte-order mark, as the keyboard writes them); the
# second is on the text page's first key (0x131).
mkdir -p "$work/home/.local/share/tavorn"
{ printf '\xff\xfe'; printf 'first\r\nGrüße, Tavorn!\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
  >"$work/home/.local/share/tavorn/customtext.txt"
chown -R "$user" "$work/home/.local"

start_host() {
  run "$bin/siphost" >>"$work/siphost.out" 2>>"$work/siphost.log" &
  host_pid=$!
  pids+=($host_pid)
  wait_for 150 run "$bin/siphost" --locate 0x41 >/dev/null 2>&1 || fail "siphost did not start"
}
host_gone() { ! kill -0 "$host_pid" 2>/dev/null; }
# Ends the host by `siphost --quit` or by SIGTERM; it must end at once and cleanly.
stop_host() {
  if [ "$1" = quit ]; then
    run "$bin/siphost" --quit >/dev/null || fail "siphost --quit failed"
  else
    kill -TERM "$(program "$host_pid")" || fail "cannot signal siphost"
  fi
  wait_for 50 host_gone || fail "siphost did not end after $1"
  wait "$host_pid"
  local status=$?
  [ $status -eq 0 ] || fail "siphost ended with status $status after $1"
}
start_host

client_out="$work/client.out"
start_client() {
  run "$bin/wl_key_client" --seconds 120 >"$client_out" 2>"$work/client.log" &
  client_pid=$!
  pids+=($client_pid)
  wait_for 100 grep -q READY "$client_out" || fail "the client never got the keyboard focus"
}
start_client
client_height() { grep -a '^SIZE' "$client_out" | tail -1 | cut -d' ' -f3; }

# The tap tool reads "tap X Y" lines from a fifo for the whole test.
mkfifo "$work/taps"
run "$bin/wl_tap" <"$work/taps" >"$work/tap.out" 2>"$work/tap.log" &
pids+=($!)
exec 3>"$work/taps"
wait_for 50 grep -qs READY "$work/tap.out" || fail "the tap tool found no virtual pointer"
taps=0
tapped_at_least() { [ "$(grep -cs tapped "$work/tap.out")" -ge "$1" ]; }
tap() {
  local at
  at=$(run "$bin/siphost" --locate "$1") || fail "no key $1 on the panel"
  echo "tap $at" >&3
  taps=$((taps + 1))
  wait_for 50 tapped_at_least "$taps" || fail "tap $1 not done"
  sleep 0.05
}
keys() { grep -a '^KEY' "$client_out"; }
mark=0
keys_at_least() { [ "$(keys | wc -l)" -ge $((mark + $1)) ]; }
expect_keys() {  # expect_keys COUNT EXPECTED-LINES
  wait_for 50 keys_at_least "$1"
  local got
  got=$(keys | tail -n +$((mark + 1)))
  [ "$got" = "$2" ] || fail "$(printf 'expected:\n%s\ngot:\n%s' "$2" "$got")"
}
# Later expectations look only at the keys after this point.
reset_keys() { mark=$(keys | wc -l); }

# The panel docks with its exclusive zone: hidden, the client's window grows by its height;
# shown again, it shrinks back.
shown_height=$(client_height)
run "$bin/siphost" --toggle >/dev/null || fail "cannot hide the panel"
height_is_not() { [ "$(client_height)" != "$1" ]; }
height_is() { [ "$(client_height)" = "$1" ]; }
wait_for 50 height_is_not "$shown_height" || fail "the client's window never grew"
full_height=$(client_height)
run "$bin/siphost" --toggle >/dev/null || fail "cannot show the panel"
wait_for 50 height_is "$shown_height" || fail "the client's window never shrank"
panel_height=$((full_height - shown_height))
echo "panel: ${panel_height}px exclusive zone; client window ${full_height} -> ${shown_height}"
[ "$panel_height" -gt 20 ] || fail "exclusive zone of ${panel_height}px"
# sway's own view: the client's window is above the panel's zone.
sway_socket=$(ls "$work/runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
run env SWAYSOCK="$sway_socket" swaymsg -t get_tree >"$work/tree.out" 2>&1 ||
  fail "swaymsg cannot read the tree"
grep -q "\"height\": $shown_height" "$work/tree.out" ||
  fail "sway's tree shows no window ${shown_height}px high"

# "Hello, World!" and Enter.
for k in 0x10 0x48 0x45 0x4C 0x4C 0x4F 0xBC 0x20 0x10 0x57 0x4F 0x52 0x4C 0x44 0x10 0x31 0x0D; do
  tap $k
done
expect_keys 17 'KEY Shift_L - ""
KEY H Shift "H"
KEY e - "e"
KEY l - "l"
KEY l - "l"
KEY o - "o"
KEY comma - ","
KEY space - " "
KEY Shift_L - ""
KEY W Shift "W"
KEY o - "o"
KEY r - "r"
KEY l - "l"
KEY d - "d"
KEY Shift_L - ""
KEY exclam Shift "!"
KEY Return - "\x0D"'
echo "ok: Hello, World! and Enter"

# Ctrl then A: Ctrl+a.
reset_keys
tap 0x11
tap 0x41
expect_keys 2 'KEY Control_L - ""
KEY a Control "\x01"'
echo "ok: Ctrl+A as Ctrl+a"

# Alt then F: Alt+f, and later taps still plain.
reset_keys
tap 0x12
tap 0x46
tap 0x47
expect_keys 3 'KEY Alt_L - ""
KEY f Mod1 "f"
KEY g - "g"'
echo "ok: Alt+f, then plain keys"

# Dead keys: German acute then e gives "é" (a keysym the keymap gains before the key);
# after the layout switch key, French circumflex then e gives "ê".
reset_keys
for k in 0xBB 0x45 0x103 0xDB 0x45; do tap $k; done
expect_keys 2 'KEY eacute - "é"
KEY ecircumflex - "ê"'
echo "ok: é and ê through the dead keys of the German and French maps"

# A custom text from the text page ("123", then the text page's key, then its first text):
# capitals with Shift as a typist would, "ü" and "ß" on keycodes the keymap gains for them.
reset_keys
for k in 0x101 0x123 0x131; do tap $k; done
expect_keys 17 'KEY Shift_L - ""
KEY G Shift "G"
KEY r - "r"
KEY udiaeresis - "ü"
KEY ssharp - "ß"
KEY e - "e"
KEY comma - ","
KEY space - " "
KEY Shift_L - ""
KEY T Shift "T"
KEY a - "a"
KEY v - "v"
KEY o - "o"
KEY r - "r"
KEY n - "n"
KEY Shift_L - ""
KEY exclam Shift "!"'
echo "ok: the custom text \"Grüße, Tavorn!\" from the text page"
# TAVORN_WAYLAND_SCREENSHOT=FILE.png keeps a picture of the output at this point, to look at.
if [ -n "${TAVORN_WAYLAND_SCREENSHOT:-}" ]; then
  run grim "$work/home/screen.png" && cp "$work/home/screen.png" "$TAVORN_WAYLAND_SCREENSHOT" ||
    echo "no screenshot: grim failed" >&2
fi

# At output scales 2 and 1.5 the panel keeps its pixels: its buffer holds the output's
# pixels (buffer scale 2; at 1.5 through a viewport, as sway gives no fractional scale of
# its own), so the surface and its exclusive zone are the panel's height divided by the
# scale (the client's window, in surface units too, shrinks by that), and taps at the points
# --locate gives (output pixels) still reach the right keys; back at 1 all is as before.
output_scale() {
  run env SWAYSOCK="$sway_socket" swaymsg output HEADLESS-1 scale "$1" >/dev/null ||
    fail "swaymsg cannot set the output's scale to $1"
}
check_scale() {  # check_scale SCALE NUMERATOR DENOMINATOR (the scale as a fraction)
  output_scale "$1"
  local zone=$(((panel_height * $3 + $2 - 1) / $2))
  local expected=$((full_height * $3 / $2 - zone))
  wait_for 50 height_is "$expected" ||
    fail "at scale $1 the client's window is $(client_height) high, not $expected"
  reset_keys
  tap 0x48
  tap 0x49
  expect_keys 2 'KEY h - "h"
KEY i - "i"'
  echo "ok: at output scale $1 the panel is $zone surface pixels high and typed hi"
}
check_scale 2 2 1
check_scale 1.5 3 2
output_scale 1
wait_for 50 height_is "$shown_height" || fail "back at scale 1 the panel is not as before"
reset_keys
tap 0x4A
expect_keys 1 'KEY j - "j"'
echo "ok: at output scale 1 again as before"

# The output changes its mode, then turns a quarter, while the panel is shown: the panel
# spans the new width at the scale it chooses for it (its zone grows or shrinks with the
# width), docks on the new bottom edge and taps still reach their keys at both ends of a
# row; back at 800x600 all is as before. The German map first (French since the dead keys).
tap 0x103
zone_near() {  # zone_near SCREEN-HEIGHT EXPECTED-ZONE: within two pixels
  local zone=$(($1 - $(client_height)))
  [ $((zone - $2)) -le 2 ] && [ $(($2 - zone)) -le 2 ]
}
check_output() {  # check_output WIDTH HEIGHT (as the screen is seen) SWAYMSG-OUTPUT-ARGS...
  local width=$1 height=$2
  shift 2
  run env SWAYSOCK="$sway_socket" swaymsg output HEADLESS-1 "$@" >/dev/null ||
    fail "swaymsg cannot set the output's $*"
  local zone=$((panel_height * width / 800))
  wait_for 50 zone_near "$height" "$zone" ||
    fail "at $* the client's window is $(client_height) high, not about $((height - zone))"
  reset_keys
  tap 0x51
  tap 0x50
  expect_keys 2 'KEY q - "q"
KEY p - "p"'
  echo "ok: output $* (${width}x${height}): the panel about ${zone}px high, q and p typed"
}
check_output 1024 768 resolution 1024x768
check_output 640 480 resolution 640x480
check_output 480 640 transform 90
run env SWAYSOCK="$sway_socket" swaymsg output HEADLESS-1 transform normal resolution 800x600 \
  >/dev/null || fail "swaymsg cannot set the output back"
wait_for 50 height_is "$shown_height" || fail "back at 800x600 the panel is not as before"

# The panel hidden and shown quickly many times (a hundred toggles, then twenty at once):
# it ends shown, still types, and holds no more descriptors nor buffers than before.
host_fds() { ls "/proc/$(program "$host_pid")/fd" | wc -l; }
host_buffers() { grep -c 'memfd:tavorn-panel' "/proc/$(program "$host_pid")/maps"; }
fds_before=$(host_fds)
for ((n = 0; n < 100; n++)); do
  run "$bin/siphost" --toggle >/dev/null || fail "toggle $n failed"
done
togglers=()
for ((n = 0; n < 20; n++)); do
  run "$bin/siphost" --toggle >/dev/null &
  togglers+=($!)
done
for p in "${togglers[@]}"; do wait "$p" || fail "one of twenty toggles at once failed"; done
wait_for 50 height_is "$shown_height" || fail "after 120 toggles the panel is not shown"
fds_are_back() { [ "$(host_fds)" -le "$fds_before" ]; }
wait_for 50 fds_are_back ||
  fail "siphost holds $(host_fds) descriptors after the toggles, $fds_before before"
[ "$(host_buffers)" -le 2 ] || fail "siphost holds $(host_buffers) panel buffers after the toggles"
reset_keys
tap 0x4B
expect_keys 1 'KEY k - "k"'
echo "ok: 120 toggles: shown at the end, $(host_fds) descriptors, $(host_buffers) buffers"

# siphost ended (by siphost --quit, then by SIGTERM) and started again under the running
# client: the new virtual keyboard's keymap reaches the client and taps type as before.
restart_host() {
  stop_host "$1"
  start_host
  wait_for 50 height_is "$shown_height" || fail "the restarted panel is not shown"
}
for how in quit TERM; do
  restart_host $how
  reset_keys
  tap 0x48
  tap 0x49
  expect_keys 2 'KEY h - "h"
KEY i - "i"'
  echo "ok: siphost restarted after $how types into the running client"
done

# A hardware keyboard on the seat too (here a virtual one with the US keymap): its keys
# arrive as its keymap says and the panel's right after as the panel's (é), also once
# siphost restarted while the hardware keyboard stayed.
mkfifo "$work/hardware"
run "$bin/wl_tap" --keyboard <"$work/hardware" >"$work/hardware.out" 2>"$work/hardware.log" &
pids+=($!)
exec 5>"$work/hardware"
wait_for 50 grep -qs READY "$work/hardware.out" || fail "no hardware keyboard"
hardware_keys=0
hardware_key() {  # hardware_key EVDEV-CODE
  echo "key $1" >&5
  hardware_keys=$((hardware_keys + 1))
  keyed() { [ "$(grep -cs keyed "$work/hardware.out")" -ge "$hardware_keys" ]; }
  wait_for 50 keyed || fail "hardware key $1 not done"
}
reset_keys
hardware_key 16
tap 0xBB
tap 0x45
restart_host quit
tap 0xBB
tap 0x45
hardware_key 17
expect_keys 4 'KEY q - "q"
KEY eacute - "é"
KEY eacute - "é"
KEY w - "w"'
exec 5>&-
echo "ok: a hardware keyboard's keys and the panel's é in turn, also after a restart"

# A text input (text-input-v3): enabling it shows the hidden panel, plain text arrives as
# committed strings, chords still as keys, and disabling it hides the panel again.
kill "$client_pid"
mkfifo "$work/text-commands"
client_out="$work/text-client.out"
run "$bin/wl_key_client" --seconds 120 --text-input <"$work/text-commands" \
  >"$client_out" 2>"$work/client.log" &
client_pid=$!
pids+=($client_pid)
exec 4>"$work/text-commands"
wait_for 100 grep -qa READY "$client_out" || fail "the text-input client never got the focus"
mark=0
wait_for 50 height_is "$shown_height" || fail "the text-input client is not above the panel"
run "$bin/siphost" --toggle >/dev/null || fail "cannot hide the panel"
wait_for 50 height_is "$full_height" || fail "the panel did not hide"
echo enable >&4
wait_for 50 height_is "$shown_height" || fail "enabling the text input did not show the panel"
tap 0x10
tap 0x48
tap 0x49
commits() { grep -a '^COMMIT' "$client_out"; }
commits_at_least() { [ "$(commits | wc -l)" -ge "$1" ]; }
wait_for 50 commits_at_least 2
[ "$(commits)" = 'COMMIT "H"
COMMIT "i"' ] || fail "committed: $(commits)"
# A custom text is plain text too: one committed string.
for k in 0x101 0x123 0x131; do tap $k; done
wait_for 50 commits_at_least 3
[ "$(commits | tail -n 1)" = 'COMMIT "Grüße, Tavorn!"' ] || fail "committed: $(commits)"
tap 0x11
tap 0x41
expect_keys 2 'KEY Control_L - ""
KEY a Control "\x01"'
echo disable >&4
wait_for 50 height_is "$full_height" || fail "disabling the text input did not hide the panel"
echo "ok: text input shows the panel, text and a custom text arrive committed, disabling hides it"

# siphost restarted under an enabled text input: the new input method is not told of an
# activation (the input stays enabled while the input method changes), yet it sees the
# input active: plain text still arrives committed.
echo enable >&4
wait_for 50 height_is "$shown_height" || fail "enabling the text input again did not show the panel"
restart_host quit
tap 0x48
tap 0x49
wait_for 50 commits_at_least 6
[ "$(commits | tail -n 2)" = 'COMMIT "h"
COMMIT "i"' ] || fail "after the restart committed: $(commits | tail -n 2)"
echo "ok: a restarted siphost commits into the text input enabled before it"

# The compositor goes away under a running siphost: it ends with a message and status 1.
kill "$(program "$sway_pid")"
wait_for 50 host_gone || fail "siphost still runs without its compositor"
wait "$host_pid"
status=$?
[ $status -eq 1 ] || fail "without its compositor siphost ended with status $status"
grep -q "the connection to the Wayland compositor was lost" "$work/siphost.log" ||
  fail "siphost said nothing of the lost compositor"
echo "ok: the compositor gone, siphost ended with status 1 and said why"

echo "PASS"
