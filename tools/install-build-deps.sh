#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks. Does nothing when everything is there.
# Usage: tools/install-build-deps.sh [--programs | --package] [--windows] [--cross[=PRESET,...]]
#   --programs  only what building the three programs needs (the programs
#               preset), and man to read their manual pages
#   --package   that, and what cpack needs to make the Debian package
#   --windows   also what the windows preset needs: the MinGW-w64 cross
#               compiler, Wine to run the tests, tmux for the console test and
#               groff for the manual pages of the .zip; only then, so that a
#               Linux-only build never downloads Wine
#   --cross     also what the cross presets need (all of i386, armhf, arm64
#               and s390x, or the ones named): Debian's cross compilers,
#               qemu-user to run the tests of the foreign ones, and for i386
#               the 32-bit libraries that run its tests natively
set -euo pipefail

usage="usage: $0 [--programs | --package] [--windows] [--cross[=i386,armhf,arm64,s390x]]"
# What is installed beside the programs' build: programs, package or tests.
scope=tests
windows=false
crossPresets=()
for argument in "$@"; do
  case $argument in
    --programs) scope=programs ;;
    --package) scope=package ;;
    --windows) windows=true ;;
    --cross) crossPresets=(i386 armhf arm64 s390x) ;;
    --cross=*) IFS=, read -r -a crossPresets <<<"${argument#--cross=}" ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
command -v man >/dev/null || missing+=(man-db)
if [ $scope != programs ]; then
  # cpack's Debian package: dpkg-shlibdeps, which it runs with file's help.
  command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
  command -v file >/dev/null || missing+=(file)
fi
if [ $scope = tests ]; then
  command -v groff >/dev/null || missing+=(groff-base)
  command -v valgrind >/dev/null || missing+=(valgrind)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  # The clang preset, and the check of the source layout.
  command -v clang++ >/dev/null || missing+=(clang)
  command -v clang-format >/dev/null || missing+=(clang-format)
  # The Debian-flags build takes its flags from dpkg-buildflags (dpkg-dev,
  # above); lintian checks the package.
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
  # The manual pages of the .zip, rendered as text.
  command -v groff >/dev/null || missing+=(groff-base)
fi
for preset in "${crossPresets[@]}"; do
  # GoogleTest is built from source for the target.
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(libgtest-dev)
  case $preset in
    i386) triplet=i686-linux-gnu qemu= ;;
    armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm-static ;;
    arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64-static ;;
    s390x) triplet=s390x-linux-gnu qemu=qemu-s390x-static ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  command -v "$triplet-g++" >/dev/null || missing+=("g++-$triplet")
  if [ -n "$qemu" ]; then
    command -v "$qemu" >/dev/null || missing+=(qemu-user-static)
  else
    # The 32-bit C and C++ runtime of this machine's multilib packages.
    [ -f /usr/lib32/libstdc++.so.6 ] || missing+=(lib32stdc++6)
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
