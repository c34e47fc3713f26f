#!/usr/bin/env bash
# Builds the Debian package of a build tree with cpack, unpacks it into a
# scratch root with dpkg -x, and checks it there: its fields, its files, each
# program run on an example, and lintian (where installed) finding no error.
# Usage: tools/test-deb-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "$*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The fields a Debian user looks at; the dependencies come from dpkg-shlibdeps.
for field in Package Version Architecture Maintainer Depends Section Description; do
  value=$(dpkg-deb -f "$deb" "$field")
  [ -n "$value" ] || fail "the field $field is missing"
done
[[ $(dpkg-deb -f "$deb" Depends) == *libc6* ]] || fail "Depends names no libc6"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "the package is not labelled $(dpkg --print-architecture)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
doc="$root/usr/share/doc/$(dpkg-deb -f "$deb" Package)"
for file in "$doc/copyright" "$doc/changelog.Debian.gz" "$doc/changelog.gz"; do
  [ -s "$file" ] || fail "missing ${file#"$root"}"
done
grep -q '^License: Expat' "$doc/copyright" || fail "the copyright file names no licence"
version=$(dpkg-deb -f "$deb" Version)
for program in garments planner lamps; do
  [ -x "$root/usr/bin/$program" ] || fail "missing /usr/bin/$program"
  page="$root/usr/share/man/man1/$program.1.gz"
  gzip -t "$page" || fail "${page#"$root"} is not gzipped"
  # sed reads to the end: a reader that stops early (head) would leave zcat
  # to die of SIGPIPE on a longer page, failing the pipeline.
  header=$(zcat "$page" | sed -n 1p)
  [[ $header == *"\"Console puzzles ${version%-*}\""* ]] ||
    fail "${page#"$root"} does not show version ${version%-*}"
done

# Each program, as installed, on an example.
runs() {
  local program=$1 input=$2 expected=$3
  shift 3
  "$root/usr/bin/$program" "$@" < "$input" > "$work/$program.out" ||
    fail "$program ended with status $?"
  cmp "$work/$program.out" "$expected" || fail "$program: unexpected output"
}
runs garments "$source/garments/testdata/example_both.in" "$source/garments/testdata/example_both.out"
runs planner "$source/planner/testdata/cut_report_example.in" \
  "$source/planner/testdata/cut_report_example.out"
# The automaton is drawn anew on every run: check the banner and that q ends
# with the three lines of the solution.
"$root/usr/bin/lamps" < "$source/lamps/testdata/worked_example.keys" > "$work/lamps.out" ||
  fail "lamps ended with status $?"
head -n 1 "$work/lamps.out" | grep -q '^========Die Lumitrix========' || fail "lamps: no banner"
tail -n 4 "$work/lamps.out" | grep -c -E '^  [+_]{3}:  0->[+_]{3} 1->[+_]{3}' | grep -q '^3$' ||
  fail "lamps: no solution at the end"

if command -v lintian > /dev/null; then
  lintian --fail-on error "$deb" ||
    fail "lintian reports errors"
fi
echo "package checked"
