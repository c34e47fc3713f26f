#!/usr/bin/env bash
# Fails, naming the files, when a C++ file that git tracks is not laid out as
# the project's .clang-format says. Usage: tools/check-format.sh [CLANG_FORMAT]
set -euo pipefail
cd "$(dirname "$0")/.."
clangFormat=${1:-clang-format}

unformatted=()
while IFS= read -r -d '' file; do
  "$clangFormat" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'not clang-format clean (run clang-format -i on them):\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
