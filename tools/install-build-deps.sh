#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks. Does nothing when everything is there.
# Usage: tools/install-build-deps.sh [--programs] [--windows]
#   --programs  only what building the three programs needs (the programs preset)
#   --windows   also what the windows preset needs: the MinGW-w64 cross
#               compiler, Wine to run the tests and tmux for the console test;
#               only then, so that a Linux-only build never downloads Wine
set -euo pipefail

programsOnly=false
windows=false
for argument in "$@"; do
  case $argument in
    --programs) programsOnly=true ;;
    --windows) windows=true ;;
    *) echo "usage: $0 [--programs] [--windows]" >&2; exit 2 ;;
  esac
done

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
if ! $programsOnly; then
  command -v groff >/dev/null || missing+=(groff-base)
  command -v valgrind >/dev/null || missing+=(valgrind)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  # The clang preset, and the check of the source layout.
  command -v clang++ >/dev/null || missing+=(clang)
  command -v clang-format >/dev/null || missing+=(clang-format)
  # The Debian-flags build and the package: dpkg-buildflags, dpkg-shlibdeps
  # (which CPack runs with file's help), and lintian to check the package.
  command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
  command -v file >/dev/null || missing+=(file)
  command -v lintian >/dev/null || missing+=(lintian)
  # Unicode's CaseFolding.txt, which the committed case folding table of
  # garments is checked against.
  [ -f /usr/share/unicode/CaseFolding.txt ] || missing+=(unicode-data)
fi
if $windows; then
  # GoogleTest for MinGW is built from the source libgtest-dev ships.
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(libgtest-dev)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
  [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
  command -v tmux >/dev/null || missing+=(tmux)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
