#!/usr/bin/env bash
# Builds the Debian package of a build tree with cpack, unpacks it into a
# scratch root with dpkg -x, and checks it there: its fields, its dependencies
# against the libraries its programs need, its files, each program run on an
# example, and lintian (where installed) finding no error.
# Usage: tools/test-deb-package.sh BUILD_DIR [ARCHITECTURE [EMULATOR...]]
#   ARCHITECTURE  the Debian architecture the package is for (default: this
#                 machine's, dpkg --print-architecture)
#   EMULATOR      what runs the programs of a cross build (qemu-user)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [ARCHITECTURE [EMULATOR...]]}" && pwd)
architecture=${2:-$(dpkg --print-architecture)}
emulator=("${@:3}")
. "$(dirname "$0")/package-test-lib.sh"

makePackage DEB "$build" '*.deb'
deb=$package
echo "package: $(basename "$deb")"

# The fields a Debian user looks at.
for field in Package Version Architecture Maintainer Section Description; do
  value=$(dpkg-deb -f "$deb" "$field")
  [ -n "$value" ] || fail "the field $field is missing"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
  fail "the package is not labelled $architecture"

root="$work/root"
dpkg-deb -x "$deb" "$root"

# Depends names the package of every library the programs need, as the
# target system calls it (not a cross toolchain's package, no architecture
# qualifier), and nothing else: none for static programs.
libraryPackage() {
  case $1 in
    # The C library, and the dynamic linker that some targets name too.
    libc.so.6 | libm.so.6 | ld-linux*.so.* | ld64.so.*) echo libc6 ;;
    libgcc_s.so.1) echo libgcc-s1 ;;
    libstdc++.so.6) echo libstdc++6 ;;
    *) fail "a program needs $1, which the package test knows no Debian package of" ;;
  esac
}
needed=()
for program in garments planner lamps; do
  dynamic=$(readelf -W --dynamic "$root/usr/bin/$program")
  while read -r library; do
    package=$(libraryPackage "$library") || exit 1
    needed+=("$package")
  done < <(sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' <<<"$dynamic")
done
expected=$(printf '%s\n' "${needed[@]}" | sed '/^$/d' | sort -u)
depends=$(dpkg-deb -f "$deb" Depends)
declared=$(tr ',' '\n' <<<"$depends" | sed 's/ *(.*//; s/^ *//; /^$/d' | sort -u)
[ "$declared" = "$expected" ] ||
  fail "Depends is \"$depends\"; the programs need the libraries of: $(tr '\n' ' ' <<<"$expected")"
echo "Depends: ${depends:-(none: the programs are linked statically)}"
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
  "${emulator[@]}" "$root/usr/bin/$program" "$@" < "$input" > "$work/$program.out" ||
    fail "$program ended with status $?"
  cmp "$work/$program.out" "$expected" || fail "$program: unexpected output"
}
runs garments "$source/garments/testdata/example_both.in" "$source/garments/testdata/example_both.out"
runs planner "$source/planner/testdata/cut_report_example.in" \
  "$source/planner/testdata/cut_report_example.out"
# The automaton is drawn anew on every run: check the banner and that q ends
# with the three lines of the solution.
"${emulator[@]}" "$root/usr/bin/lamps" < "$source/lamps/testdata/worked_example.keys" > "$work/lamps.out" ||
  fail "lamps ended with status $?"
head -n 1 "$work/lamps.out" | grep -q '^========Die Lumitrix========' || fail "lamps: no banner"
tail -n 4 "$work/lamps.out" | grep -c -E '^  [+_]{3}:  0->[+_]{3} 1->[+_]{3}' | grep -q '^3$' ||
  fail "lamps: no solution at the end"

# lintian, its notes shown too. A statically linked program is an error to
# lintian, as it usually is a mistake; here it is what the build asked for.
if command -v lintian > /dev/null; then
  suppressed=()
  if [ -z "$expected" ]; then
    echo "lintian: statically-linked-binary not counted: the build links the programs statically"
    suppressed=(--suppress-tags statically-linked-binary)
  fi
  status=0
  lintian --display-info --fail-on error "${suppressed[@]}" "$deb" > "$work/lintian.log" 2>&1 || status=$?
  grep -v 'running with root privileges' "$work/lintian.log" || true
  [ $status -eq 0 ] || fail "lintian reports errors"
fi
echo "package checked"
