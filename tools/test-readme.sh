#!/usr/bin/env bash
# Runs the commands of README.md, taken from its own text, in the README's
# order, in a copy of the files git tracks (what a fresh clone of them holds),
# and fails at the first that fails or shows other output than the README.
#
# What it takes from the README:
#   - every indented code block of one line: a command, run as written;
#   - every block whose first line starts with "$ ": the command after it, run
#     as written, and the lines below it, which its output must match line for
#     line, a line "..." standing for any number of lines; where the command
#     ends in a comment (output that differs from run to run), only the first
#     line is compared;
#   - every inline code span that starts with "man ": a command too. The one
#     that reads an installed page (no -l) runs after the install commands,
#     as "once installed" says.
# The test command (the one that runs tools/test-all.sh), which runs this
# script, is not run again: it must be all that .ci/run runs, word for word.
#
# The install commands write outside the tree, into /usr/local and /. Here
# they run as written all the same, into scratch roots: cmake --install with
# DESTDIR set; `sudo` (where the user is not root) runs the command as the
# user; `apt-get install -y ./X.deb` has the real apt-get work out the install
# (--simulate: the package and its dependencies as this machine would take
# them) and then unpacks the package with dpkg-deb -x, where dpkg would put
# its files. The installed manual page is then read with MANPATH set to each
# scratch root.
#
# Usage: tools/test-readme.sh
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "README: $*" >&2; exit 1; }

if ! git -C "$source" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  echo "skipped: not a git checkout, so there are no tracked files to copy"
  exit 0
fi
copy=$work/copy
mkdir "$copy"
git -C "$source" ls-files -z | (cd "$source" && while IFS= read -r -d '' file; do
  [ -e "$file" ] && printf '%s\0' "$file"
done) | tar -C "$source" --null -T - -cf - | tar -C "$copy" -xf -

# The README's commands, in its order: "command<TAB>TEXT", "example<TAB>N"
# (the command and shown lines in $work/example.N) and "man<TAB>TEXT".
items=()
mapfile -t lines < "$source/README.md"
examples=0
block=()
endBlock() {
  [ ${#block[@]} -gt 0 ] || return 0
  if [[ ${block[0]} == '$ '* ]]; then
    examples=$((examples + 1))
    printf '%s\n' "${block[@]:1}" > "$work/example.$examples.shown"
    printf '%s\n' "${block[0]#'$ '}" > "$work/example.$examples.command"
    items+=("example"$'\t'"$examples")
  elif [ ${#block[@]} -eq 1 ]; then
    items+=("command"$'\t'"${block[0]}")
  else
    fail "a code block of several lines that is no example: ${block[0]}"
  fi
  block=()
}
for ((i = 0; i < ${#lines[@]}; ++i)); do
  line=${lines[$i]}
  if [[ $line == '    '* ]] && { [ ${#block[@]} -gt 0 ] || [ "$i" -eq 0 ] || [ -z "${lines[$((i - 1))]}" ]; }; then
    block+=("${line#    }")
  elif [ -z "$line" ] && [ ${#block[@]} -gt 0 ] && [[ ${lines[$((i + 1))]:-} == '    '* ]]; then
    block+=("")
  else
    endBlock
    while [[ $line =~ \`(man [^\`]*)\`(.*) ]]; do
      items+=("man"$'\t'"${BASH_REMATCH[1]}")
      line=${BASH_REMATCH[2]}
    done
  fi
done
endBlock

# Whether the output in $1 is what the README shows in $2: line for line (CR
# taken off the output's line ends), "..." standing for any number of lines.
showsAsInReadme() {
  local -a output shown
  mapfile -t output < <(tr -d '\r' < "$1")
  mapfile -t shown < "$2"
  local at=0 skipping=false line
  for line in "${shown[@]}"; do
    if [ "$line" = "..." ]; then
      skipping=true
      continue
    fi
    if $skipping; then
      while [ $at -lt ${#output[@]} ] && [ "${output[$at]}" != "$line" ]; do at=$((at + 1)); done
      skipping=false
    fi
    [ $at -lt ${#output[@]} ] && [ "${output[$at]}" = "$line" ] || return 1
    at=$((at + 1))
  done
  $skipping || [ $at -eq ${#output[@]} ]
}

# The scratch roots of the install commands, and the stand-ins for sudo and
# apt-get that send them there.
cmakeRoot=$work/installed
debRoot=$work/unpacked
shims=$work/shims
mkdir -p "$cmakeRoot" "$debRoot" "$shims"
cat > "$shims/sudo" <<'SUDO'
#!/bin/sh
# The README's `sudo COMMAND`: the command as this user, into a scratch root.
exec "$@"
SUDO
cat > "$shims/apt-get" <<APTGET
#!/bin/sh
# The README's \`apt-get install -y ./X.deb\`: what the real apt-get would do,
# then the package's files into a scratch root.
set -eu
[ "\$#" -ge 3 ] && [ "\$1 \$2" = "install -y" ] || { echo "not the README's install: apt-get \$*" >&2; exit 1; }
shift 2
for deb; do case \$deb in ./*.deb) [ -f "\$deb" ] ;; *) echo "not a package file: \$deb" >&2; exit 1 ;; esac; done
"$(command -v apt-get)" --simulate install -y "\$@" > "$work/apt-get.log" ||
  { cat "$work/apt-get.log" >&2; exit 1; }
for deb; do dpkg-deb -x "\$deb" "$debRoot"; done
APTGET
chmod +x "$shims/sudo" "$shims/apt-get"

# Runs the command $1 in the copy; its output goes to $work/out.
run() {
  local command=$1
  shift
  echo "\$ $command"
  if ! (cd "$copy" && env "$@" bash -c "$command") < /dev/null > "$work/out" 2> "$work/err"; then
    cat "$work/err" >&2
    fail "the command failed: $command"
  fi
}

# What CI runs: .ci/run but for its comments, its shell options and its cd.
ciCommand=$(grep -v -E '^[[:space:]]*(#|$)|^set |^cd ' "$source/.ci/run")
testCommand=
installedPages=()
for item in "${items[@]}"; do
  kind=${item%%$'\t'*}
  text=${item#*$'\t'}
  case $kind in
    command)
      if [[ $text == *tools/test-all.sh* ]]; then
        testCommand=$text
      elif [[ $text == *"cmake --install"* || $text == *"apt-get install"* ]]; then
        run "$text" PATH="$shims:$PATH" DESTDIR="$cmakeRoot"
      else
        run "$text"
      fi
      ;;
    example)
      command=$(cat "$work/example.$text.command")
      shown=$work/example.$text.shown
      run "$command"
      if [[ $command == *'#'* ]]; then
        head -n 1 "$shown" > "$work/first.shown"
        shown=$work/first.shown
        tr -d '\r' < "$work/out" | head -n 1 > "$work/out.first"
        mv "$work/out.first" "$work/out"
      fi
      showsAsInReadme "$work/out" "$shown" || {
        diff -u "$shown" <(tr -d '\r' < "$work/out") >&2 || true
        fail "the output is not what the README shows: $command"
      }
      ;;
    man)
      if [[ $text == "man -l "* ]]; then
        run "$text"
        [ -s "$work/out" ] || fail "no page shown: $text"
      else
        installedPages+=("$text")
      fi
      ;;
  esac
done
[ "$testCommand" = "$ciCommand" ] ||
  fail "its test command is not all that .ci/run runs: \"$testCommand\", CI: \"$ciCommand\""
echo "(not run again: $testCommand, which runs this)"

for program in garments planner lamps; do
  for file in "$cmakeRoot/usr/local/bin/$program" "$debRoot/usr/bin/$program" \
      "$cmakeRoot/usr/local/share/man/man1/$program.1.gz" "$debRoot/usr/share/man/man1/$program.1.gz"; do
    [ -s "$file" ] || fail "not installed: ${file#"$work/"}"
  done
done
for page in "${installedPages[@]}"; do
  for manPath in "$cmakeRoot/usr/local/share/man" "$debRoot/usr/share/man"; do
    run "$page" MANPATH="$manPath"
    [ -s "$work/out" ] || fail "no page shown: $page (MANPATH=${manPath#"$work/"})"
  done
done
echo "README: every command ran as written"
