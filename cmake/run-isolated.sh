#!/bin/sh
# Runs a test program with a home of its own: a fresh HOME and XDG folders per run, so
# tests that run side by side never share a registry, log or documents folder, and
# never touch the user's own. Unless a test names a session bus, the bus's address is a
# socket that is not there: connecting fails at once, instead of the bus library forking to
# start one (a fork from a threaded process, which the sanitizer build's allocator can
# deadlock in).
home=$(mktemp -d "${TMPDIR:-/tmp}/tavorn-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -p "$home/config" "$home/state" "$home/data" "$home/Documents" "$home/run"
chmod 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data \
  XDG_DOCUMENTS_DIR=$home/Documents XDG_RUNTIME_DIR=$home/run \
  DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=$home/run/no-session-bus} \
  QT_QPA_PLATFORM=${TAVORN_TEST_QPA:-offscreen} "$@"
