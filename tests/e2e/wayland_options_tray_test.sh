#!/usr/bin/env bash
# The options dialog and the tray icon of a running Wayland siphost under a real compositor:
# sway headless (pixman renderer, no input devices) in a private runtime folder with a private
# session bus, run as an unprivileged user (sway refuses root). A small tray watcher on that
# bus takes the icon; the test clicks it and its menu entries as a tray does. The dialog is
# driven with the panel's own keys (taps through a virtual pointer), as a user without a
# hardware keyboard would.
#   wayland_options_tray_test.sh BIN_DIR
# Exit 0: passed; 77: skipped (the reason on standard output); else failed.
set -uo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session_as_user.sh"
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; dump; exit 1; }
command -v sway >/dev/null || skip "sway is not installed (scripts/setup installs it)"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is missing (scripts/setup installs it)"
command -v gdbus >/dev/null || skip "gdbus is missing (libglib2.0-bin)"
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || skip "python3-dbus or python3-gi is missing"

take_test_user "sway needs (it refuses root)"

make_work tavorn-wloptions

cat >"$work/sway.config" <<'CONFIG'
xwayland disable
default_border none
output HEADLESS-1 resolution 800x600
CONFIG

bus="unix:path=$work/runtime/bus"
# Runs a command as the user in the session's environment.
run() {
  "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" WAYLAND_DISPLAY=wayland-tavorn \
    DBUS_SESSION_BUS_ADDRESS="$bus" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "$@"
}

# The bus first: the bar that sway starts later connects to it.
run dbus-daemon --session --nofork --address="$bus" >"$work/dbus.out" 2>"$work/dbus.log" &
pids+=($!)
wait_for 50 test -S "$work/runtime/bus" || fail "the session bus did not start"
run sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
pids+=($!)
found_socket() {
  local s
  s=$(ls "$work/runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1)
  [ -n "$s" ] && ln -sf "$work/runtime/$s" "$work/runtime/wayland-tavorn"
}
wait_for 100 found_socket || skip "sway headless did not start here (see its log): $(tail -n 3 "$work/sway.log" | tr '\n' ' ')"
sway_socket=$(ls "$work/runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
tree() { run env SWAYSOCK="$sway_socket" swaymsg -t get_tree; }


run "$bin/siphost" --register "$bin/libtavorn.so" >"$work/register.log" 2>&1 ||
  fail "cannot register the module"
run "$bin/siphost" >>"$work/siphost.out" 2>>"$work/siphost.log" &
host_pid=$!
pids+=($host_pid)
wait_for 150 run "$bin/siphost" --locate 0x41 >/dev/null 2>&1 || fail "siphost did not start"
# No tray yet: siphost says so, and its icon registers once the tray starts.
wait_for 100 grep -qs "no system tray" "$work/siphost.log" || fail "siphost did not tell of the missing tray"
run /usr/bin/python3 "$here/sni_watcher.py" 150 >"$work/watcher.out" 2>"$work/watcher.log" &
watcher_pid=$!
pids+=($watcher_pid)
wait_for 100 grep -qs READY "$work/watcher.out" || fail "the tray watcher did not start"

client_out="$work/client.out"
run "$bin/wl_key_client" --seconds 150 >"$client_out" 2>"$work/client.log" &
pids+=($!)
wait_for 100 grep -q READY "$client_out" || fail "the client never got the keyboard focus"
client_height() { grep -a '^SIZE' "$client_out" | tail -1 | cut -d' ' -f3; }
height_is() { [ "$(client_height)" = "$1" ]; }
height_is_not() { [ "$(client_height)" != "$1" ]; }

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
  sleep 0.1
}

# The tray icon: registered under its own name with the watcher that started later, with
# the X11 icon's title, and a menu of Show/Hide, Options and Quit.
wait_for 100 grep -qs REGISTERED "$work/watcher.out" || fail "the tray icon never registered"
item=$(grep -a REGISTERED "$work/watcher.out" | head -1 | cut -d' ' -f3)
[[ "$item" == org.kde.StatusNotifierItem-* ]] || fail "the icon registered as '$item'"
call() {  # call PATH INTERFACE.METHOD ARGS...
  local path=$1 method=$2
  shift 2
  run gdbus call --session --dest "$item" --object-path "$path" --method "$method" -- "$@"
}
property() { call /StatusNotifierItem org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"; }
[ "$(property Title)" = "(<'Tavorn keyboard'>,)" ] || fail "the icon's title is $(property Title)"
[ "$(property Status)" = "(<'Active'>,)" ] || fail "the icon's status is $(property Status)"
pixmap=$(property IconPixmap) || fail "no icon picture"
[[ "$pixmap" == "(<[(32, 32, "* ]] || fail "the icon's picture is not 32x32: ${pixmap:0:40}"
# The keyboard's body (60, 64, 72) opaque, alpha first as the bus carries it.
[[ "$pixmap" == *"0xff, 0x3c, 0x40, 0x48"* ]] || fail "the icon's pixels are not ARGB in network order"
[[ "$(property ToolTip)" == *"'Tavorn keyboard'"* ]] || fail "tool tip $(property ToolTip)"
menu_path=$(property Menu | sed -E "s/^\(<objectpath '([^']+)'>,\)$/\1/")
layout=$(call "$menu_path" com.canonical.dbusmenu.GetLayout 0 -1 '[]') || fail "no menu layout"
labels=$(grep -o "'label': <'[^']*'>" <<<"$layout" | sed -E "s/.*<'(.*)'>/\1/" | paste -sd,)
[ "$labels" = "Show/Hide,Options,Quit" ] || fail "the menu holds $labels: $layout"
grep -q "'type': <'separator'>" <<<"$layout" || fail "the menu has no separator: $layout"
menu_id() {  # the id of the entry with that label
  grep -oE "\(([0-9]+), \{[^}]*'label': <'$1'>" <<<"$layout" | grep -oE '^\([0-9]+' | tr -d '('
}
click() { call "$menu_path" com.canonical.dbusmenu.Event "$(menu_id "$1")" clicked '<0>' 0 >/dev/null; }
# What menu-reading trays also ask: the interfaces, entries by id, whether to update.
shape=$(run gdbus introspect --session --dest "$item" --object-path /StatusNotifierItem)
grep -q 'Activate(in  i x' <<<"$shape" || fail "the item's interface cannot be read: ${shape:0:200}"
shape=$(run gdbus introspect --session --dest "$item" --object-path "$menu_path")
grep -q 'GetLayout(in  i parentId' <<<"$shape" || fail "the menu's interface cannot be read: ${shape:0:200}"
group=$(call "$menu_path" com.canonical.dbusmenu.GetGroupProperties "[$(menu_id Quit)]" "['label']")
[ "$group" = "([($(menu_id Quit), {'label': <'Quit'>})],)" ] || fail "GetGroupProperties: $group"
[ "$(call "$menu_path" com.canonical.dbusmenu.AboutToShow 0)" = "(false,)" ] ||
  fail "AboutToShow asks for an update of a menu that never changes"
call "$menu_path" com.canonical.dbusmenu.GetLayout 99 -1 '[]' >/dev/null 2>&1 &&
  fail "GetLayout of an entry that does not exist answered"
echo "ok: the tray icon registered as $item with a tray started later; title, picture and menu"

# Activating the icon hides and shows the panel (the client's window grows by the panel's
# exclusive zone and shrinks back); so does the menu's Show/Hide.
shown_height=$(client_height)
call /StatusNotifierItem org.kde.StatusNotifierItem.Activate 0 0 >/dev/null ||
  fail "cannot activate the icon"
wait_for 50 height_is_not "$shown_height" || fail "activating the icon did not hide the panel"
full_height=$(client_height)
call /StatusNotifierItem org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
wait_for 50 height_is "$shown_height" || fail "activating the icon again did not show the panel"
click Show/Hide || fail "cannot click Show/Hide"
wait_for 50 height_is "$full_height" || fail "the menu's Show/Hide did not hide the panel"
# The same click as a tray that groups its events sends it.
events=$(call "$menu_path" com.canonical.dbusmenu.EventGroup "[($(menu_id Show/Hide), 'clicked', <0>, 0), (99, 'clicked', <0>, 0)]")
[ "$events" = "([99],)" ] || fail "EventGroup answered $events for the entry that does not exist"
wait_for 50 height_is "$shown_height" || fail "the menu's Show/Hide did not show the panel"
echo "ok: the icon and its Show/Hide toggle the panel (client window $shown_height <-> $full_height)"

# The options dialog (the menu's Options): a real window on sway with its title, the panel
# lowered while it is open.
has_dialog() { tree | grep -q '"name": "Tavorn options"'; }
click Options || fail "cannot click Options"
wait_for 100 has_dialog || fail "no window \"Tavorn options\" in sway's tree: $(tree | grep '"name"')"
wait_for 50 height_is "$full_height" || fail "the panel stays up under the dialog"
dialogs() { tree | grep -c '"name": "Tavorn options"'; }
click Options
sleep 0.5
[ "$(dialogs)" = 1 ] || fail "Options asked again opened a second dialog"
echo "ok: the menu's Options opened the dialog as a window of its own, once"

# A change made in the dialog reaches the running panel: the panel (shown again through the
# icon while the dialog is open) types into the dialog, Tab to "Show F1-F12", Space ticks it,
# Enter is OK. Closing, the dialog shows the panel again, now with its function-key row: the
# client's window shrinks by more than before.
call /StatusNotifierItem org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
wait_for 50 height_is "$shown_height" || fail "the icon did not show the panel over the dialog"
for k in 0x09 0x09 0x09 0x20 0x0D; do tap $k; done
gone() { ! has_dialog; }
wait_for 100 gone || fail "OK did not close the dialog"
fn=$(run "$bin/tavorn-reg" get 'HKLM\SOFTWARE\TAVORN' FnVisible) || fail "no FnVisible setting"
[ "$fn" = 1 ] || fail "the dialog stored FnVisible $fn"
taller() { local h; h=$(client_height); [ -n "$h" ] && [ "$h" -lt "$shown_height" ]; }
wait_for 100 taller || fail "the panel did not come back taller (client window $(client_height))"
fn_height=$(client_height)
echo "ok: Show F1-F12 ticked and OK in the dialog: the panel came back with its Fn row (client window $shown_height -> $fn_height)"

# siphost --options handed to the running host opens the dialog too. Closed by the
# compositor (as its window's close button does) after unticking Show F1-F12, it stores
# nothing, and the panel comes back as it was.
run "$bin/siphost" --options 2>/dev/null || fail "siphost --options failed"
wait_for 100 has_dialog || fail "siphost --options opened no dialog"
wait_for 50 height_is "$full_height" || fail "the panel stays up under the dialog"
run "$bin/siphost" --toggle >/dev/null
wait_for 50 height_is "$fn_height" || fail "the panel did not show over the dialog"
for k in 0x09 0x09 0x09 0x20; do tap $k; done
run env SWAYSOCK="$sway_socket" swaymsg '[title="Tavorn options"] kill' >/dev/null ||
  fail "swaymsg cannot close the dialog"
wait_for 100 gone || fail "the dialog did not close"
[ "$(run "$bin/tavorn-reg" get 'HKLM\SOFTWARE\TAVORN' FnVisible)" = 1 ] ||
  fail "the closed dialog changed FnVisible"
wait_for 50 height_is "$fn_height" || fail "the panel did not come back as it was"
echo "ok: siphost --options opened the dialog; closed without OK it stored nothing"

# A desktop's own tray: swaybar (sway's bar, started by a reload with a bar in the
# configuration) becomes the watcher when the test's watcher ends; the icon registers with it
# and is drawn at the bar's right end. A click on it there hides the panel; a right click asks
# for the menu, which that tray does not read from the item: the item opens the options.
if command -v swaybar >/dev/null; then
  kill $(pgrep -P "$watcher_pid" 2>/dev/null) "$watcher_pid" 2>/dev/null
  cat >>"$work/sway.config" <<'CONFIG'
bar {
  position top
  tray_output *
  tray_padding 2
}
CONFIG
  before=$(client_height)
  run env SWAYSOCK="$sway_socket" swaymsg reload >/dev/null || fail "sway did not reload"
  bar_registered() { grep -qa "Registering Status Notifier Item '$item" "$work/sway.log"; }
  wait_for 100 bar_registered || fail "the icon did not register with swaybar"
  wait_for 50 height_is_not "$before" || fail "the bar took no room"
  bar_shown=$(client_height)
  sleep 0.5  # the bar draws the icon once it has read it
  echo "tap 790 10" >&3
  taps=$((taps + 1))
  wait_for 50 tapped_at_least "$taps" || fail "the click on the bar was not done"
  wait_for 50 height_is_not "$bar_shown" || fail "a click on the icon in swaybar did not hide the panel"
  full_height=$(client_height)
  echo "right 790 10" >&3
  taps=$((taps + 1))
  wait_for 50 tapped_at_least "$taps" || fail "the right click on the bar was not done"
  wait_for 100 has_dialog || fail "a right click on the icon in swaybar opened no options"
  run env SWAYSOCK="$sway_socket" swaymsg '[title="Tavorn options"] kill' >/dev/null
  wait_for 100 gone || fail "the dialog did not close"
  wait_for 50 height_is "$bar_shown" || fail "the panel did not come back after the dialog"
  echo "ok: in swaybar's tray a click on the icon hid the panel, a right click opened the options"
else
  echo "swaybar is not installed: the icon in a real tray is not tried"
fi

# The menu's Quit ends siphost.
click Quit || fail "cannot click Quit"
host_gone() { ! kill -0 "$host_pid" 2>/dev/null; }
wait_for 100 host_gone || fail "Quit did not end siphost"
wait_for 50 height_is "$full_height" || fail "the panel stayed after Quit"
echo "ok: the menu's Quit ended siphost"

# With no host running (and no X display), siphost --options is the dialog alone.
run "$bin/siphost" --options >"$work/alone.out" 2>"$work/alone.log" &
alone_pid=$!
pids+=($alone_pid)
wait_for 100 has_dialog || fail "siphost --options without a host opened no dialog"
run env SWAYSOCK="$sway_socket" swaymsg '[title="Tavorn options"] kill' >/dev/null
alone_gone() { ! kill -0 "$alone_pid" 2>/dev/null; }
wait_for 100 alone_gone || fail "siphost --options did not end with its dialog"
wait "$alone_pid"
status=$?
# A sanitizer build's report of what the system libraries leave at exit is forgiven.
[ $status -eq 0 ] || { grep -q LeakSanitizer "$work/alone.log" && ! grep -q siphost: "$work/alone.log"; } ||
  fail "siphost --options without a host ended with status $status"
echo "ok: siphost --options without a host opened the dialog on Wayland and ended with it"
echo "PASS"
