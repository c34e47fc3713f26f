#!/usr/bin/env bash
# Benchmark of the all-orders mode of garments (`garments --all`):
#   - 10 and 11 garments without pairs (10! and 11! orders, 255 MB and 3 GB
#     of output), written into a file, through a pipe to `cat > /dev/null`,
#     and into /dev/null: median wall times of RUNS runs, taken in turns;
#   - a chain of 24 garments plus one free garment (25 levels, few lines) and
#     12 garments in 6 pairs (7,484,400 orders) into /dev/null, likewise;
#   - 22 garments in a random order with 87 pairs among them (random_pairs_22.txt
#     beside this script, 1.1 GB of output) into /dev/null and through a
#     pipe: the pairs overlap, so the walk's descents share most steps and
#     many lead to no order; no target, the ratio is reported;
#   - 10 garments through the pipe against `cat FILE | cat > /dev/null` with
#     FILE holding the very same bytes (target: at most 1.5 times);
#   - the peak memory of each input (target: at most 8 MiB);
#   - with TWELVE=1, 12 garments without pairs into /dev/null (479,001,600
#     orders, 39 GB of output) once, with its peak memory, and once more
#     into `wc -c` for its size (about 20 s each).
# With BASELINE set to another garments binary (say, a build of the commit
# before a change), that binary runs in the same turns, its output must be
# the same bytes, and the ratios to it are checked: into a file at most 1.15,
# through a pipe at most 1.0, into /dev/null at most 1.4 (10 and 11
# garments), the chain at most 1.5. The baseline never runs on 12 garments.
# Usage: run.sh GARMENTS [PEAK_MEMORY_WRAPPER] (RUNS=7, BASELINE=, TWELVE=
# in the environment). Pin it to quiet cores on a shared machine:
#   taskset -c 12,13 bench/garments/run.sh build/release/bin/garments
# The file case writes up to 3 GB into a scratch file under TMPDIR (or /tmp),
# deleted after every run.
set -euo pipefail

garments=${1:?usage: run.sh GARMENTS [PEAK_MEMORY_WRAPPER]}
wrapper=${2:-}
runs=${RUNS:-7}
baseline=${BASELINE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "<seconds> <kilobytes>" for the command given, its output dropped.
peakOf() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$work/usage" "$@" > /dev/null
    tail -n 1 "$work/usage"
  elif [ -n "$wrapper" ]; then
    "$wrapper" "$@" 2> "$work/usage" > /dev/null
    tail -n 1 "$work/usage"
  else
    echo "need /usr/bin/time or the peak-memory wrapper" >&2
    exit 2
  fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratioOf() { echo "$1 / $2" | bc -l; }
verdict() { if [ "$(echo "$1" | bc -l)" = 1 ]; then echo "met"; else echo "MISSED"; fi; }

# Runs BINARY on INPUT with its output going INTO (file, pipe, null) and
# appends the wall time to FILE.
timeInto() {
  local file=$1 binary=$2 input=$3 into=$4 start end
  start=$EPOCHREALTIME
  case $into in
    file) "$binary" --all < "$input" > "$work/scratch.out" ;;
    pipe) "$binary" --all < "$input" | cat > /dev/null ;;
    null) "$binary" --all < "$input" > /dev/null ;;
    cat) cat "$input.out" | cat > /dev/null ;;
  esac
  end=$EPOCHREALTIME
  rm -f "$work/scratch.out"
  echo "$end - $start" | bc -l >> "$file"
}

# Prints, for INPUT, the median times of garments and then of the baseline
# (when set) for each of the ways given, all taken in turns, the two builds
# alternating which goes first. The way `cat` times `cat INPUT.out | cat`.
timeWays() {
  local input=$1 way binary i
  shift
  if [ -n "$baseline" ] && ! cmp -s <("$garments" --all < "$input") <("$baseline" --all < "$input"); then
    echo "the baseline writes other bytes for $input" >&2
    exit 2
  fi
  for way in "$@"; do : > "$work/$way.new" && : > "$work/$way.base"; done
  for ((i = 0; i < runs; ++i)); do
    for way in "$@"; do
      if [ -z "$baseline" ] || [ "$way" = cat ]; then
        timeInto "$work/$way.new" "$garments" "$input" "$way"
      elif ((i % 2 == 0)); then
        timeInto "$work/$way.new" "$garments" "$input" "$way"
        timeInto "$work/$way.base" "$baseline" "$input" "$way"
      else
        timeInto "$work/$way.base" "$baseline" "$input" "$way"
        timeInto "$work/$way.new" "$garments" "$input" "$way"
      fi
    done
  done
  for way in "$@"; do
    binary=$(median < "$work/$way.new")
    if [ -n "$baseline" ] && [ "$way" != cat ]; then
      echo "$way $binary $(median < "$work/$way.base")"
    else
      echo "$way $binary"
    fi
  done
}

# Prints the table lines of one input from the times in FILE: time into each
# way, the baseline's, their ratio against the target of that way (TARGET
# for /dev/null alone when given, none when it is empty).
report() {
  local name=$1 way new base target
  declare -A targets=([file]=1.15 [pipe]=1.0 [null]=1.4)
  [ $# -lt 3 ] || targets=([null]=$3)
  while read -r way new base; do
    [ "$way" != cat ] || continue
    if [ -n "$baseline" ]; then
      target=${targets[$way]:-}
      printf '  %-34s %-6s %8.3f s  baseline %8.3f s  ratio %5.2f' "$name" "$way" "$new" "$base" \
        "$(ratioOf "$new" "$base")"
      if [ -n "$target" ]; then
        printf ' (target <= %s: %s)' "$target" "$(verdict "$new / $base <= $target")"
      fi
      echo
    else
      printf '  %-34s %-6s %8.3f s\n' "$name" "$way" "$new"
    fi
  done < "$2"
}

# Prints the peak memory of garments (and of the baseline) on INPUT.
reportPeak() {
  local name=$1 input=$2 peak basePeak
  read -r _ peak < <(peakOf "$garments" --all < "$input")
  printf '  %-34s %8.1f MiB (target <= 8 MiB: %s)' "$name" "$(echo "$peak / 1024" | bc -l)" \
    "$(verdict "$peak <= 8192")"
  if [ -n "$baseline" ]; then
    read -r _ basePeak < <(peakOf "$baseline" --all < "$input")
    printf ', baseline %.1f MiB' "$(echo "$basePeak / 1024" | bc -l)"
  fi
  echo
}

echo "a b c d e f g h i j" > "$work/in10"
echo "a b c d e f g h i j k" > "$work/in11"
{
  printf 'g%d ' {0..24}
  echo
  for g in {1..23}; do echo "g$g g$((g + 1))"; done
} > "$work/chain"
{
  echo "a b c d e f g h i j k l"
  printf '%s\n' "a b" "c d" "e f" "g h" "i j" "k l"
} > "$work/pairs"
"$garments" --all < "$work/in10" > "$work/in10.out"

echo "garments --all, median of $runs runs each${baseline:+, against the baseline in turns}:"
timeWays "$work/in10" file pipe null cat > "$work/t10"
report "10 garments, no pairs (255 MB)" "$work/t10"
timeWays "$work/in11" file pipe null > "$work/t11"
report "11 garments, no pairs (3 GB)" "$work/t11"
timeWays "$work/chain" null > "$work/tchain"
report "chain of 24 and one free garment" "$work/tchain" 1.5
timeWays "$work/pairs" null > "$work/tpairs"
report "12 garments in 6 pairs" "$work/tpairs" ""
randomPairs=$(dirname "$0")/random_pairs_22.txt
timeWays "$randomPairs" pipe null > "$work/trandom"
report "22 garments, random pairs (1.1 GB)" "$work/trandom" ""

read -r _ catTime < <(grep '^cat' "$work/t10")
read -r _ pipeTime _ < <(grep '^pipe' "$work/t10")
printf '10 garments through a pipe against cat of the same bytes: %.3f s against %.3f s,' \
  "$pipeTime" "$catTime"
printf ' ratio %.2f (target <= 1.5: %s)\n' "$(ratioOf "$pipeTime" "$catTime")" \
  "$(verdict "$pipeTime <= 1.5 * $catTime")"

echo "peak memory:"
reportPeak "10 garments, no pairs" "$work/in10"
reportPeak "11 garments, no pairs" "$work/in11"
reportPeak "chain of 24 and one free garment" "$work/chain"
reportPeak "12 garments in 6 pairs" "$work/pairs"
reportPeak "22 garments, random pairs" "$randomPairs"

if [ -n "${TWELVE:-}" ]; then
  echo "a b c d e f g h i j k l" > "$work/in12"
  read -r seconds12 peak12 < <(peakOf "$garments" --all < "$work/in12")
  bytes12=$("$garments" --all < "$work/in12" | wc -c)
  printf '12 garments, no pairs: %d bytes of output, %.2f s into /dev/null, peak memory %.1f MiB\n' \
    "$bytes12" "$seconds12" "$(echo "$peak12 / 1024" | bc -l)"
fi
