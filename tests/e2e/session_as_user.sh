# Sourced by the compositor session tests: the unprivileged user the compositor and the
# programs run as, a private work folder, and the ending of everything the test started.
# The sourcing script defines skip and fail, sets `bin`, and appends started process ids to
# `pids`.

# Sets `user` and `as_user` (the command prefix that runs a program as that user, empty when
# the test already runs as an ordinary user). Run as root (as CI does) it creates the user.
take_test_user() {  # take_test_user WHAT-NEEDS-IT
  user=$(id -un)
  as_user=()
  [ "$(id -u)" -eq 0 ] || return 0
  user=tavorn-wltest
  # Another session test may be creating it at the same moment.
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" >/dev/null 2>&1 ||
      id "$user" >/dev/null 2>&1 ||
      skip "cannot create the unprivileged user $user that $1"
  fi
  command -v runuser >/dev/null || skip "runuser is missing (util-linux)"
  as_user=(runuser -u "$user" --)
  "${as_user[@]}" test -x "$bin/siphost" ||
    fail "$user cannot run $bin/siphost: the build must be readable by that user"
}

# Makes `work` (readable by the user, with its runtime folder and home) and ends every
# started program and removes the folder when the test ends.
make_work() {  # make_work NAME-PREFIX
  work=$(mktemp -d "/tmp/$1-XXXXXX")
  chmod 755 "$work"
  mkdir -p "$work/runtime" "$work/home"
  chmod 700 "$work/runtime"
  chown "$user" "$work/runtime" "$work/home"
  pids=()
  trap cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

# Each started program ends with the test, by its process id: under runuser, the program
# runuser started (runuser passes no signal on), then runuser itself if it is still there.
stop_all() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    kill $(pgrep -P "$p" 2>/dev/null) "$p" 2>/dev/null || true
  done
  for ((i = 0; i < 20; i++)); do
    local alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do
    kill -9 $(pgrep -P "$p" 2>/dev/null) "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
cleanup() {
  stop_all
  rm -rf "$work"
}

# The tail of every log and output the test kept, for a failure's report.
dump() {
  [ -n "${work:-}" ] || return 0
  for f in "$work"/*.log "$work"/*.out "$work"/home/*.log "$work"/home/*.out; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
  done
}

# Waits (in tenths of a second, bounded) until the command succeeds.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
