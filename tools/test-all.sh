#!/usr/bin/env bash
# Builds and tests every configuration CI checks, one after the other, and
# stops at the first that fails:
#   release  the hardened GCC build users run (the package test included)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
#   debian   Debian's build flags (tools/build-with-debian-flags.sh)
#   clang    the hardened build with clang++ (not yet among the defaults)
# Usage: tools/test-all.sh [CONFIGURATION...]   (default: release asan debian)
set -euo pipefail
cd "$(dirname "$0")/.."

configurations=("$@")
[ ${#configurations[@]} -gt 0 ] || configurations=(release asan debian)

for configuration in "${configurations[@]}"; do
  echo "==== $configuration"
  case $configuration in
    release | asan | clang) cmake --workflow --preset "$configuration" ;;
    debian) tools/build-with-debian-flags.sh ;;
    *) echo "unknown configuration: $configuration" >&2; exit 2 ;;
  esac
done
echo "==== all passed: ${configurations[*]}"
