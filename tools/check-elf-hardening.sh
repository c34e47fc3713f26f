#!/usr/bin/env bash
# Checks that each program given was built hardened, from its ELF headers:
# position independent (type DYN), relocations resolved at start (BIND_NOW)
# and then made read-only (a GNU_RELRO segment), a non-executable stack, and
# stack-protected frames (a call to __stack_chk_fail).
#
# A statically linked program (no program interpreter) is judged on what its
# headers can show: RELRO and the stack, and position independence where it
# was linked with -static-pie. Three checks say nothing there and are
# skipped, with a note: position independence of a program linked with
# -static, which gives it up by the packager's choice; BIND_NOW, as no
# dynamic linker binds anything at run time; and the stack protector, as the
# static C library's own functions call __stack_chk_fail whatever flags the
# program was built with.
# Usage: tools/check-elf-hardening.sh PROGRAM...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }

status=0
fail() { echo "$1: $2" >&2; status=1; }

for program in "$@"; do
  # readelf's whole output first, searched afterwards: piped into `grep -q`,
  # which ends at the first match, readelf could die of SIGPIPE while still
  # writing, and pipefail would fail the check of a sound program.
  if ! headers=$(readelf -W --file-header --program-headers --dynamic --dyn-syms "$program"); then
    fail "$program" "readelf cannot read it"
    continue
  fi
  static=false
  grep -q ' INTERP ' <<<"$headers" || static=true
  if ! grep -q 'Type: *DYN' <<<"$headers"; then
    if $static; then
      echo "$program: linked with -static, not -static-pie: position independence not checked"
    else
      fail "$program" "not position independent (type is not DYN)"
    fi
  fi
  grep -q GNU_RELRO <<<"$headers" || fail "$program" "no GNU_RELRO segment"
  grep -q -E 'GNU_STACK .* RW +0x' <<<"$headers" || fail "$program" "the stack is executable"
  if $static; then
    echo "$program: linked statically: BIND_NOW and the stack protector not checked" \
      "(nothing is bound at run time, and the C library calls __stack_chk_fail itself)"
    continue
  fi
  grep -q -E '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$headers" ||
    fail "$program" "no BIND_NOW: the relocations are resolved lazily"
  grep -q ' __stack_chk_fail' <<<"$headers" ||
    fail "$program" "no stack protector (__stack_chk_fail is not called)"
done
exit $status
