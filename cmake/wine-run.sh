#!/bin/sh
# Runs a Windows program of the build under Wine: the emulator of the cross
# build's tests.
#
# Usage: wine-run.sh WINE PREFIX PROGRAM.exe [ARGUMENTS...]
#
# PREFIX is a Wine prefix of the build's own, so the user's ~/.wine stays
# untouched; the first run sets it up while parallel runs wait for it. The
# program starts in the prefix's drive C:, where the C runtime's tmpfile()
# (which writes to the root of the current drive) may create its files.
set -eu
wine=$1 prefix=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all
mkdir -p "$prefix"
flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot --init >/dev/null 2>&1' \
  sh "$wine"
cd "$prefix/drive_c"
exec "$wine" "$@"
