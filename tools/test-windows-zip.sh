#!/usr/bin/env bash
# Builds the .zip of a Windows build tree with cpack, unpacks it into a
# scratch folder, and checks it there: its files, their CR LF line ends, the
# manual pages, and the example commands of its README.txt (the lines
# "  > COMMAND"), each run as written in Wine's cmd in the unpacked folder.
# Usage: tools/test-windows-zip.sh BUILD_DIR EMULATOR...
#   EMULATOR: the build's runner of Windows programs (cmake/wine-run.sh and
#   its arguments)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR EMULATOR...}" && pwd)
shift
[ $# -gt 0 ] || { echo "usage: $0 BUILD_DIR EMULATOR..." >&2; exit 2; }
. "$(dirname "$0")/package-test-lib.sh"

makePackage ZIP "$build" 'console-puzzles-*-win64.zip'
zip=$package
name=$(basename "$zip" .zip)
version=${name#console-puzzles-}
version=${version%-win64}
echo "package: $name.zip"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
folder=$work/unpacked/$name
[ -d "$folder" ] || fail "the .zip holds no folder $name"

# The texts: CR LF at the end of every line; the pages in UTF-8 after a
# byte-order mark, rendered with the version.
crlfOnly() { [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l < "$1")" ]; }
for text in README.txt LICENSE.txt garments.txt planner.txt lamps.txt; do
  [ -s "$folder/$text" ] || fail "missing $text"
  crlfOnly "$folder/$text" || fail "$text has a line end without CR"
done
head -n 1 "$folder/README.txt" | grep -qF "Console puzzles $version for Windows" ||
  fail "README.txt does not name version $version"
grep -q '^MIT License' "$folder/LICENSE.txt" || fail "LICENSE.txt is not the licence"
for program in garments planner lamps; do
  [ -s "$folder/$program.exe" ] || fail "missing $program.exe"
  page=$folder/$program.txt
  [ "$(head -c 3 "$page" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$program.txt does not start with a UTF-8 byte-order mark"
  grep -q $'^NAME\r$' "$page" && grep -qE "^ +$program +- " "$page" ||
    fail "$program.txt is no rendered manual page"
  grep -qF "Console puzzles $version" "$page" || fail "$program.txt does not show version $version"
done
for example in socks_and_shoes.txt budget.in worked_example.keys; do
  [ -s "$folder/examples/$example" ] || fail "missing examples/$example"
done

# The README's example commands, in Wine's cmd, in the folder: each ends
# with status 0, its output starts with the program's banner and ends its
# lines with CR LF; garments' example is its golden case example_both.
banner() {
  case $1 in
    garments) echo '==== Eingabe ====\n' ;;
    planner) echo '==Kalvendor==' ;;
    lamps) echo '========Die Lumitrix========' ;;
  esac
}
windowsFolder=Z:$(printf '%s' "$folder" | tr / '\\')
commands=0
while IFS= read -r line; do
  command=${line#'  > '}
  command=${command%$'\r'}
  program=${command%%.exe*}
  [ -n "$(banner "$program")" ] || fail "README.txt runs no program of the .zip: $command"
  echo "> $command"
  "$@" cmd /c "cd /d $windowsFolder && $command" < /dev/null > "$work/output" ||
    fail "$command: status $?"
  [ "$(head -n 1 "$work/output")" = "$(banner "$program")"$'\r' ] ||
    { head -n 3 "$work/output" >&2; fail "$command: no banner"; }
  crlfOnly "$work/output" || fail "$command: a line end without CR"
  if [ "$program" = garments ]; then
    cmp -s "$folder/examples/socks_and_shoes.txt" "$source/garments/testdata/example_both.in" ||
      fail "garments' example is no longer the golden case example_both: check it otherwise"
    cmp "$work/output" "$source/garments/testdata/example_both.out" || fail "$command: unexpected output"
  fi
  commands=$((commands + 1))
done < <(grep '^  > ' "$folder/README.txt")
[ $commands -eq 3 ] || fail "README.txt shows $commands example commands, not one for each program"
echo "package checked"
