#!/usr/bin/env bash
# Builds and tests every configuration CI checks, one after the other, and
# stops at the first that fails:
#   release  the hardened GCC build users run (the package test included)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
#   clang    the hardened build with clang++
#   debian   Debian's build flags (tools/build-with-debian-flags.sh)
# Usage: tools/test-all.sh [CONFIGURATION...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."

configurations=("$@")
[ ${#configurations[@]} -gt 0 ] || configurations=(release asan clang debian)

for configuration in "${configurations[@]}"; do
  echo "==== $configuration"
  case $configuration in
    release | asan | clang) cmake --workflow --preset "$configuration" ;;
    debian) tools/build-with-debian-flags.sh ;;
    *) echo "unknown configuration: $configuration" >&2; exit 2 ;;
  esac
done
echo "==== all passed: ${configurations[*]}"
