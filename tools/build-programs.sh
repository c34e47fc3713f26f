#!/usr/bin/env bash
# Configures and builds the three programs without their tests (the programs
# preset, into build/programs/bin/), and everything `cmake --install` and
# `cpack` take from the build tree with them: the gzipped manual pages and
# changelogs. Prints nothing when the build succeeds, and all the build said
# when it fails: a compiler's errors, should there be any.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! log=$({ cmake --preset programs && cmake --build --preset programs; } 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
