#!/usr/bin/env bash
# Every program and library the build made finds our libraries through its own folder only:
# no library path with an empty entry (which stands for the working folder, searched for
# every library the binary needs) and none at all for the installed programs, which load no
# library of ours.
# Usage: library_paths.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
failures=0
checked=0
for file in "$build"/bin/* "$build"/benchmarks/* "$build"/fuzzers/*; do
  [ -f "$file" ] && [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  checked=$((checked + 1))
  path=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
  name=${file#"$build"/}
  case $name in
    bin/siphost | bin/sipboot | bin/tavorn-reg)
      [ -z "$path" ] || { echo "FAIL: $name has a library path: [$path]" >&2; failures=$((failures + 1)); }
      continue ;;
  esac
  [ -n "$path" ] || continue
  case ":$path:" in
    *::*) echo "FAIL: $name: empty entry in [$path]" >&2; failures=$((failures + 1)) ;;
  esac
done
[ "$checked" -gt 0 ] || { echo "FAIL: no binaries below $build" >&2; exit 1; }
[ "$failures" = 0 ] || { echo "$failures binaries failed" >&2; exit 1; }
echo "$checked binaries checked"
