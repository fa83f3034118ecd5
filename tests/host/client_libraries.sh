#!/bin/sh
# Runs a siphost client call with no host running and fails when the call loads any library
# that matches PATTERN (an extended regular expression over the loader's list of what it
# loads), or does not end as a call without a host ends.
# Usage: client_libraries.sh SIPHOST PATTERN ARGUMENT...
siphost=$1 pattern=$2
shift 2
out=$(LD_DEBUG=libs "$siphost" "$@" 2>&1)
status=$?
loaded=$(printf '%s\n' "$out" | sed -n 's/.*calling init: //p')
echo "$loaded"
if [ "$status" != 1 ] || ! printf '%s\n' "$out" | grep -q '^siphost: no siphost is running$'; then
  printf 'siphost %s: status %s, not the answer of a call without a host:\n%s\n' "$*" "$status" "$out"
  exit 1
fi
if printf '%s\n' "$loaded" | grep -Eq "$pattern"; then
  echo "siphost $*: loads $(printf '%s\n' "$loaded" | grep -E "$pattern" | tr '\n' ' ')"
  exit 1
fi
