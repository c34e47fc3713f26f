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
# The first program of a Wine server starts Wine's own services, which live
# as long as the server and keep that program's standard output open: ctest
# then waited for them to linger out, seconds after every test. So a server
# is started here first, and its services with a program whose descriptors
# are not ours; later runs find it (a second server exits at once). It ends
# 10 s after the last program.
server=${wine%64}server64
[ -x "$server" ] || server=${wine%/*}/wineserver
if [ -x "$server" ] && "$server" -p10 </dev/null >/dev/null 2>&1; then
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
cd "$prefix/drive_c"
exec "$wine" "$@"
