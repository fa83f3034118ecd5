#!/usr/bin/python3
# A GTK application for the auto-show test: two text entries and a button. Each line on
# standard input names the widget to focus ("entry", "entry2" or "button"); end of input
# quits.
# "READY" is printed once the window is shown and focused.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

window = Gtk.Window(title="gtk_focus_app")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
entry = Gtk.Entry()
entry2 = Gtk.Entry()
button = Gtk.Button(label="Button")
box.pack_start(button, False, False, 0)
box.pack_start(entry, False, False, 0)
box.pack_start(entry2, False, False, 0)
window.add(box)
window.connect("destroy", Gtk.main_quit)


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    widget = {"entry": entry, "entry2": entry2, "button": button}.get(line.strip())
    if widget is not None:
        widget.grab_focus()
    print("FOCUSED " + line.strip(), flush=True)
    return True


def on_shown(*_):
    button.grab_focus()
    print("READY", flush=True)
    return False


window.show_all()
window.present()
GLib.timeout_add(300, on_shown)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
Gtk.main()
