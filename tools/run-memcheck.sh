#!/bin/sh
# Runs PROGRAM under valgrind's memcheck with INPUT on standard input, and
# passes when memcheck finds no error and no leak of any kind and the program
# ends with STATUS. A statically linked program is skipped (status 77), as
# memcheck cannot judge it: it replaces malloc and free through the dynamic
# linker, which such a program does without, so it reports the C library's
# own start-up as errors and sees no allocation of the program's.
# Usage: tools/run-memcheck.sh VALGRIND READELF INPUT STATUS PROGRAM [ARGUMENTS...]
set -u
valgrind=$1 readelf=$2 input=$3 status=$4
shift 4
if ! "$readelf" -W --program-headers "$1" | grep -q ' INTERP '; then
  echo "skipped: $1 is linked statically, and memcheck cannot replace its allocator"
  exit 77
fi
"$valgrind" --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all "$@" < "$input" > /dev/null
[ $? -eq "$status" ]
