#!/bin/sh
# lamps.exe on a real Wine console: tmux runs it in a terminal of its own,
# keys go in with send-keys and the screen comes back with capture-pane.
#
# Usage: console_under_wine.sh WINE_RUN WINE PREFIX LAMPS_EXE PROBE_EXE
#   WINE_RUN is cmake/wine-run.sh, which runs a program in the prefix;
#   PROBE_EXE is console_mode_probe.exe.
#
# Checked: keys act without Enter and the console echoes none of them;
# arrows and function keys write only a line end and change nothing, and so
# does Alt with a key; a
# control key is echoed in caret notation, as on a terminal; a character
# beyond ASCII is one key, echoed once with one line end; q
# prints the solution and ends with status 0; Ctrl+C ends the program at
# once with STATUS_CONTROL_C_EXIT, of which the exit status Wine hands to
# the shell is the low byte, 58. Under the probe: lamps turns line input and
# echo off and keeps processed input while it runs, and the console's input
# mode is the user's again after q and after Ctrl+C.
#
# Not seen here: Shift alone (a terminal sends nothing for it; the console
# key tests cover it); Escape, which Wine delivers as a key without a
# character where Windows gives it the byte 27; Ctrl+Z, which stops Wine
# itself (its terminal keeps the signal keys); and Ctrl+C as a key with
# processed input off (Wine turns the terminal's Ctrl+C into the console's
# interrupt event whatever the mode; the probe shows the mode instead).
set -u
wineRun=$1 wine=$2 prefix=$3 lamps=$4 probe=$5
scratch=$(mktemp -d)
sessions=0
socket=
trap '[ -n "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $1"
  echo "--- screen:"
  cat "$scratch/screen"
  failures=$((failures + 1))
}

# start [PROGRAM...]: lamps (or PROGRAM, given lamps) in a fresh 80x24
# terminal; the status goes to a file. The shell keeps its own handler for
# SIGINT, so that it outlives Ctrl+C and writes the status.
start() {
  command="'$lamps'"
  [ $# -gt 0 ] && command="'$1' '$lamps'"
  rm -f "$scratch/status"
  [ -n "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null
  # A server of its own each time: a new one on a socket just killed may fail.
  sessions=$((sessions + 1))
  socket="$scratch/tmux$sessions"
  tmux -S "$socket" new-session -d -x 80 -y 24 \
    "trap : INT; sh '$wineRun' '$wine' '$prefix' $command; echo \$? > '$scratch/status'; sleep 60"
  waitForScreen '^[OX][OX][OX]' || { fail "lamps starts"; exit 1; }
}

screen() { tmux -S "$socket" capture-pane -p > "$scratch/screen"; }

# waitForScreen REGEX: until a line of the screen matches, for 20 s at most.
waitForScreen() {
  for _ in $(seq 200); do
    screen
    grep -Eq "$1" "$scratch/screen" && return 0
    sleep 0.1
  done
  return 1
}

waitForStatus() {
  for _ in $(seq 200); do
    [ -s "$scratch/status" ] && { cat "$scratch/status"; return; }
    sleep 0.1
  done
  echo none
}

# keys KEY...: each key alone, after the program has taken the one before.
keys() {
  for key in "$@"; do
    tmux -S "$socket" send-keys "$key"
    sleep 0.3
  done
}

# line N: line N (from 1) of the screen as it was last captured.
line() { sed -n "$1p" "$scratch/screen"; }

start
keys 1 Up F2 x C-a
waitForScreen '^\^A$' || fail "the keys are all taken"
line 1 | grep -qx '========Die Lumitrix========' || fail "banner"
line 2 | grep -Eqx '[OX]{3} 1' || fail "1 is taken without Enter and echoed once"
# capture-pane drops the blank at the end of a lamp line.
line 3 | grep -Eqx '[OX]{3}' || fail "Up writes only a line end after the lamp line"
line 4 | grep -qx '' || fail "F2 writes only a line end"
line 5 | grep -qx 'x' || fail "x is echoed once, by the program"
line 6 | grep -Fqx '^A' || fail "Ctrl+A is echoed in caret notation on a console"
keys q
waitForStatus > "$scratch/quit"
screen
line 7 | grep -qx 'q' || fail "q is echoed"
line 9 | grep -qx 'Printing solution:' || fail "q prints the solution"
[ "$(sed -n 10,12p "$scratch/screen" | grep -Ec '^  [_+]{3}:  0->[_+]{3} 1->[_+]{3}$')" = 3 ] ||
  fail "three lines of the solution"
[ "$(cat "$scratch/quit")" = 0 ] || fail "q ends with status 0, not $(cat "$scratch/quit")"

# Alt with a key, which tmux sends as Escape and the key, and Wine hands on
# as the key with Alt held: one key without a character, as at a terminal.
start
keys 1 M-0 M-s M-q x
waitForScreen '^x$' || fail "the keys after Alt with a key are taken"
line 3 | grep -Eqx '[OX]{3}' || fail "Alt+0 writes only a line end after the lamp line"
line 4 | grep -qx '' || fail "Alt+s writes only a line end"
line 5 | grep -qx '' || fail "Alt+q writes only a line end"
line 6 | grep -qx 'x' || fail "x is echoed after them, on a line of its own"
[ -s "$scratch/status" ] && fail "Alt+q ends the program"

start
keys 0
waitForScreen '^[OX]{3} 0$' || fail "0 is taken"
keys C-c
status=$(waitForStatus)
screen
line 2 | grep -Eqx '[OX]{3} 0' || fail "0 is taken before Ctrl+C"
grep -q 'Printing' "$scratch/screen" && fail "Ctrl+C prints no solution"
[ "$status" = 58 ] || fail "Ctrl+C ends with STATUS_CONTROL_C_EXIT (58 under Wine), not $status"

# Wine turns the terminal's bytes into the console's characters by the
# locale, so this session (tmux, Wine and the checks) has a UTF-8 one: then
# an ä typed is one key event, one key for lamps, shown once in the
# console's output code page.
userLocale=${LC_ALL-}
export LC_ALL=C.UTF-8
start
keys 1 ä x
waitForScreen '^x$' || fail "the keys after ä are taken"
line 3 | grep -Eqx '[OX]{3} ä' || fail "ä is echoed once after the lamp line"
line 4 | grep -qx 'x' || fail "ä is one key with one line end"
if [ -n "$userLocale" ]; then LC_ALL=$userLocale; else unset LC_ALL; fi

# The probe sets the user's mode E7 (processed input, line input, echo,
# insert, quick edit, extended flags); lamps runs with E1.
for ending in q C-c; do
  start "$probe"
  waitForScreen '^during=' || fail "the probe sees lamps run"
  keys "$ending"
  waitForStatus > /dev/null
  screen
  grep -qx 'during=E1' "$scratch/screen" || fail "lamps reads keys with input mode E1"
  grep -q '^before=E7 after=E7 ' "$scratch/screen" || fail "the input mode is restored after $ending"
done

[ "$failures" -eq 0 ] && echo "all console checks passed"
[ "$failures" -eq 0 ]
