#!/usr/bin/env bash
# Checks that each program given was built hardened, from its ELF headers:
# position independent (type DYN), relocations resolved at start (BIND_NOW)
# and then made read-only (a GNU_RELRO segment), a non-executable stack, and
# stack-protected frames (a call to __stack_chk_fail).
# Usage: tools/check-elf-hardening.sh PROGRAM...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }

status=0
fail() { echo "$1: $2" >&2; status=1; }

for program in "$@"; do
  readelf -hW "$program" | grep -q 'Type: *DYN' || fail "$program" "not position independent (type is not DYN)"
  readelf -dW "$program" | grep -q -E '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' ||
    fail "$program" "no BIND_NOW: the relocations are resolved lazily"
  segments=$(readelf -lW "$program")
  grep -q GNU_RELRO <<<"$segments" || fail "$program" "no GNU_RELRO segment"
  grep -E 'GNU_STACK' <<<"$segments" | grep -q -E 'RW +0x' || fail "$program" "the stack is executable"
  readelf --dyn-syms -W "$program" | grep -q ' __stack_chk_fail' ||
    fail "$program" "no stack protector (__stack_chk_fail is not called)"
done
exit $status
