#!/usr/bin/env bash
# tools/check-elf-hardening.sh with a readelf whose output goes on long after
# what the check looks for: the real output, then more lines than a pipe
# holds, so that a reader that stops at its first match leaves readelf
# writing into a closed pipe. The check must pass on the hardened PROGRAMs
# all the same, and still fail on a file that is not a program.
# Usage: tools/test-elf-hardening-check.sh PROGRAM...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
check=$(cd "$(dirname "$0")" && pwd)/check-elf-hardening.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

real=$(command -v readelf)
cat > "$work/readelf" <<WRAPPER
#!/bin/sh
"$real" "\$@" || exit
exec seq 200000
WRAPPER
chmod +x "$work/readelf"

PATH="$work:$PATH" "$check" "$@" || { echo "the check fails on hardened programs" >&2; exit 1; }
if PATH="$work:$PATH" "$check" "$work/readelf" 2>/dev/null; then
  echo "the check passes a file that is not a program" >&2
  exit 1
fi
