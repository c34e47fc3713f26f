#!/usr/bin/env bash
# Fails, naming the files, when a C++ file that git tracks is not laid out as
# the project's .clang-format says. Usage: tools/check-format.sh [CLANG_FORMAT]
set -euo pipefail
cd "$(dirname "$0")/.."
clangFormat=${1:-clang-format}

files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0

# One clang-format for all the files: one a file took most of the suite's time.
# It names each file it finds wanting as "FILE:LINE:COLUMN: error: ...".
if ! report=$("$clangFormat" --dry-run --Werror "${files[@]}" 2>&1); then
  unformatted=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
  [ -n "$unformatted" ] || unformatted=$report
  printf 'not clang-format clean (run clang-format -i on them):\n' >&2
  printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
  exit 1
fi
