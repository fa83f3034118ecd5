#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses only what was installed, as two users
# would: the first start registers the installed module, Alice types, assigns a custom Alt
# character and a custom text and adds language maps of her own; all of it lands below her
# XDG_DATA_HOME and nothing below the prefix, which is read-only. Bob, on the same
# installation, sees none of it.
# Usage: installed_sessions.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavorn-install.XXXXXX")
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() { # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/siphost bin/sipboot bin/tavorn-reg lib/tavorn/libtavorn.so \
  lib/tavorn/libtavorn-siphost.so lib/tavorn/libtavorn-autoshow.so \
  lib/tavorn/LANGUAGE/German.map lib/tavorn/LAYOUT/VGA/Pad/keyboard.def \
  share/applications/tavorn.desktop \
  share/man/man1/siphost.1.gz share/man/man1/sipboot.1.gz share/man/man1/tavorn-reg.1.gz; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done

# Only the prefix and the system: the build folder leaves PATH and LD_LIBRARY_PATH, and
# every library the installed files need resolves to the prefix or the system.
keep_outside_build() {
  local IFS=: out=() part
  for part in $1; do
    case "$part" in "$build" | "$build"/*) ;; *) [ -n "$part" ] && out+=("$part") ;; esac
  done
  echo "${out[*]}"
}
PATH="$prefix/bin:$(keep_outside_build "$PATH")"
LD_LIBRARY_PATH=$(keep_outside_build "${LD_LIBRARY_PATH:-}")
export PATH LD_LIBRARY_PATH
# siphost itself links only the C library; its host library links the platform libraries;
# the auto-show library, which the host library opens, links only libatspi and Qt.
# sipboot and tavorn-reg carry the platform code they use and load none of our libraries.
for file in bin/siphost bin/sipboot bin/tavorn-reg lib/tavorn/libtavorn.so lib/tavorn/libtavorn-siphost.so \
  lib/tavorn/libtavorn-autoshow.so; do
  libraries=$(ldd "$prefix/$file")
  if grep -q 'not found' <<<"$libraries"; then fail "$file: $(grep 'not found' <<<"$libraries")"; fi
  if grep -qF "$build" <<<"$libraries"; then fail "$file uses the build folder"; fi
  # The host starts without the accessibility library: only auto-show loads it.
  if [ "$file" = lib/tavorn/libtavorn-siphost.so ] && grep -q libatspi <<<"$libraries"; then
    fail "$file loads libatspi at start"
  fi
  # Tavorn's own libraries (libtavorn-platform.so) from the prefix.
  ours=$(sed -n 's/^\s*\(libtavorn-[a-z]*\.so\) => \(\S*\) .*/\1 \2/p' <<<"$libraries")
  if [ -z "$ours" ]; then
    case $file in bin/* | */libtavorn-autoshow.so) ;; *) fail "$file does not link the platform library" ;; esac
    continue
  fi
  case $file in bin/*) fail "$file loads our libraries: $ours" ;; esac
  while read -r name path; do
    expect_eq "$file: $name" "$prefix/lib/tavorn/$name" "$(realpath -m "$path")"
  done <<<"$ours"
done
expect_eq "siphost on PATH" "$prefix/bin/siphost" "$(command -v siphost)"

# The command-line contract of the installed programs.
for program in siphost sipboot tavorn-reg; do
  out=$("$program" --version) || fail "$program --version failed"
  expect_eq "$program --version" "$program (Tavorn) " "${out%%[0-9]*}"
  "$program" --help >"$work/help.out" 2>"$work/help.err" || fail "$program --help failed"
  [ -s "$work/help.out" ] && [ ! -s "$work/help.err" ] || fail "$program --help: usage not on stdout"
  status=0
  "$program" --no-such-option >"$work/bad.out" 2>"$work/bad.err" || status=$?
  expect_eq "$program --no-such-option status" 2 "$status"
  [ ! -s "$work/bad.out" ] && grep -qi usage "$work/bad.err" ||
    fail "$program --no-such-option: usage not on stderr"
done

listing() { (cd "$prefix" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort); }
chmod -R a-w "$prefix"
before=$(listing)

# A user's environment, and nothing else (env -i: no variable of the build reaches it).
# Alice names her XDG_DATA_HOME; Bob gets the default ~/.local/share.
as_user() { # name, command...
  local home=$work/$1
  shift
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  local extra=() name
  [ "$(basename "$home")" = alice ] && extra=(XDG_DATA_HOME="$home/data")
  # A sanitizer build keeps the options its test run gives it.
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!name:-}" ] && extra+=("$name=${!name}")
  done
  env -i PATH="$PATH" LD_LIBRARY_PATH="$LD_LIBRARY_PATH" HOME="$home" \
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
    "${extra[@]}" "$@"
}
session() { # user, script
  as_user "$1" siphost --script - <<<"$2" 2>"$work/$1.err" || fail "$1's session: $(cat "$work/$1.err")"
}

# Alice's first start registers the installed module, with the first-start keyboard and skin.
session alice "key 0x41" >/dev/null
expect_eq "registered module" "$prefix/lib/tavorn/libtavorn.so" \
  "$(as_user alice tavorn-reg get 'HKCR\CLSID\{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}\InProcServer32' '')"
expect_eq "first-start keyboard" Standard "$(as_user alice tavorn-reg get 'HKLM\SOFTWARE\TAVORN' Keyboard)"
expect_eq "first-start skin" Default "$(as_user alice tavorn-reg get 'HKLM\SOFTWARE\TAVORN' Skin)"

# Types, gives E the AltGr pair ą Ą (AltGr+Fn+E) and text key 1 a text (Fn with the key).
out=$(session alice 'key 0x41
clipboard "ąĄ"
key 0x102
key 0x100
key 0x45
key 0x100
key 0x45
key 0x101
key 0x123
clipboard "Hello from Alice"
key 0x102
answer yes
key 0x131
pad')
expect_eq "Alice's typing" 'PAD "aą"' "$(tail -n 1 <<<"$out")"
own=$work/alice/data/tavorn
expect_eq "Alice's data folder mode" 700 "$(stat -c %a "$own")"
[ -f "$own/customalt.dat" ] && [ -f "$own/customtext.txt" ] || fail "Alice's custom files are not in $own"

# A later session of Alice's has them; Bob's has neither.
text_and_alt='key 0x100
key 0x45
key 0x101
key 0x123
key 0x131
pad'
expect_eq "Alice's next session" 'PAD "ąHello from Alice"' "$(session alice "$text_and_alt" | tail -n 1)"
# Bob once registered a build folder that is gone now: his first start registers the
# installed module in its place.
clsid='HKCR\CLSID\{8F3A8CFA-2CB0-4C80-AC81-EF7259063F9F}'
as_user bob tavorn-reg set "$clsid\InProcServer32" '' "$work/gone/libtavorn.so"
expect_eq "Bob's session" 'PAD "e"' "$(session bob "$text_and_alt" | tail -n 1)"
expect_eq "Bob's registration" "$prefix/lib/tavorn/libtavorn.so" \
  "$(as_user bob tavorn-reg get "$clsid\InProcServer32" '')"
[ ! -e "$work/bob/.local/share/tavorn/customalt.dat" ] || fail "Bob's session wrote a custom Alt file"

# Alice's own maps: Mine.map adds a language, her German.map takes the place of the
# installed one (Y where the installed map has Z). Bob keeps the installed German.
mkdir -p "$own/LANGUAGE"
printf '0 0x041 0x041 0x00E6 0x00C6 0x03 0x0000 0x0000 0x00\n' >"$own/LANGUAGE/Mine.map"
printf '0 0x059 0x059 0x0079 0x0059 0x03 0x0000 0x0000 0x00\n' >"$own/LANGUAGE/German.map"
for user in alice bob; do
  as_user "$user" tavorn-reg set 'HKLM\SOFTWARE\TAVORN' LangPrimary German
  as_user "$user" tavorn-reg set 'HKLM\SOFTWARE\TAVORN' LangSecondary Mine
done
languages='key 0x59
key 0x103
key 0x41
pad'
expect_eq "Alice's own maps" 'PAD "yæ"' "$(session alice "$languages" | tail -n 1)"
expect_eq "Bob's installed map" 'PAD "za"' "$(session bob "$languages" | tail -n 1)"

expect_eq "the prefix after the sessions" "$before" "$(listing)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed sessions: all checks passed"
