# What the package tests share, sourced by tools/test-deb-package.sh and
# tools/test-windows-zip.sh: the source tree, a scratch directory removed at
# the end, failing with a message, and making the one package of a build.
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "$*" >&2; exit 1; }

# makePackage GENERATOR BUILD_DIR PATTERN: runs cpack's GENERATOR on the
# build tree into $work/out, and sets `package` to the one file it made that
# matches PATTERN (a glob).
makePackage() {
  cpack -G "$1" --config "$2/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
  local made=("$work"/out/$3)
  [ ${#made[@]} -eq 1 ] && [ -f "${made[0]}" ] || fail "cpack made no single $3"
  package=${made[0]}
}
