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

# readelf's output is taken whole before grep looks at it: with pipefail, a
# grep -q that stops at the first match could end readelf by SIGPIPE and so
# fail the check.
for program in "$@"; do
  grep -q 'Type: *DYN' <<<"$(readelf -hW "$program")" ||
    fail "$program" "not position independent (type is not DYN)"
  grep -q -E '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$(readelf -dW "$program")" ||
    fail "$program" "no BIND_NOW: the relocations are resolved lazily"
  segments=$(readelf -lW "$program")
  grep -q GNU_RELRO <<<"$segments" || fail "$program" "no GNU_RELRO segment"
  grep -E 'GNU_STACK' <<<"$segments" | grep -q -E 'RW +0x' || fail "$program" "the stack is executable"
  grep -q ' __stack_chk_fail' <<<"$(readelf --dyn-syms -W "$program")" ||
    fail "$program" "no stack protector (__stack_chk_fail is not called)"
done
exit $status
