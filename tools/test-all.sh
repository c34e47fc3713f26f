#!/usr/bin/env bash
# Builds and tests every configuration CI checks, one after the other, and
# stops at the first that fails; first it installs what they need
# (tools/install-build-deps.sh, which does nothing when all is there):
#   readme   the commands of README.md, as written, in a copy of the tree
#            (tools/test-readme.sh)
#   release  the hardened GCC build users run (the package test included)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer, with the plain
#            POSIX fallbacks
#   clang    the hardened build with clang++
#   debian   Debian's build flags (tools/build-with-debian-flags.sh)
#   windows  the Windows programs, cross-built with MinGW-w64 and tested under
#            Wine, and their .zip
#   i386     32-bit x86 Linux, cross-built, its tests run natively
#   s390x    64-bit big-endian Linux, cross-built, its tests run under qemu-user
# and, when named, armhf and arm64, cross-built and tested under qemu-user.
# Usage: tools/test-all.sh [CONFIGURATION...]   (default: all but armhf and arm64)
set -euo pipefail
cd "$(dirname "$0")/.."

configurations=("$@")
[ ${#configurations[@]} -gt 0 ] ||
  configurations=(readme release asan clang debian windows i386 s390x)

installFlags=()
crossPresets=()
for configuration in "${configurations[@]}"; do
  case $configuration in
    readme | release | asan | clang | debian) ;;
    windows) installFlags+=(--windows) ;;
    i386 | s390x | armhf | arm64) crossPresets+=("$configuration") ;;
    *) echo "unknown configuration: $configuration" >&2; exit 2 ;;
  esac
done
if [ ${#crossPresets[@]} -gt 0 ]; then
  installFlags+=("--cross=$(IFS=,; echo "${crossPresets[*]}")")
fi
tools/install-build-deps.sh "${installFlags[@]}"

# Each configuration's time is shown, so that every run measures the steps.
for configuration in "${configurations[@]}"; do
  echo "==== $configuration"
  started=$SECONDS
  case $configuration in
    readme) tools/test-readme.sh ;;
    debian) tools/build-with-debian-flags.sh ;;
    *) cmake --workflow --preset "$configuration" ;;
  esac
  echo "==== $configuration passed in $((SECONDS - started)) s"
done
echo "==== all passed in $SECONDS s: ${configurations[*]}"
