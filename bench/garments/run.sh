#!/usr/bin/env bash
# Benchmark of the all-orders mode of garments, which lists N! orders when
# there are no pairs:
#   - 10 garments: wall time of `garments --all | cat > /dev/null` against
#     `cat FILE | cat > /dev/null` with FILE holding the very same bytes
#     (median of RUNS runs each, taken in turns), the time of writing
#     straight to /dev/null (no target), and peak memory;
#   - 11 garments: peak memory and the size of the output.
# With BASELINE set to another garments binary, that binary is timed in the
# same turns, so that two builds are compared under the same load; its
# output must be the same bytes.
# Usage: run.sh GARMENTS [PEAK_MEMORY_WRAPPER] (RUNS=7, BASELINE= in the
# environment). Pin it to quiet cores on a shared machine: taskset -c 8,9 run.sh ...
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

# Appends the wall time of the command line given (run by the shell) to FILE.
timeInto() {
  local file=$1 start end
  shift
  start=$EPOCHREALTIME
  eval "$@"
  end=$EPOCHREALTIME
  echo "$end - $start" | bc -l >> "$file"
}

# Prints the medians of `runs` rounds, taken in turns, of: `garments --all` on
# INPUT into a pipe to `cat > /dev/null`; `cat` of the same bytes into the
# same pipe; `garments --all` into /dev/null; and with a baseline, the same
# two for it. The bytes are left in INPUT.out.
timeAgainstCat() {
  local input=$1 kinds=(pipe cat null) kind
  [ -z "$baseline" ] || kinds+=(basePipe baseNull)
  "$garments" --all < "$input" > "$input.out"
  if [ -n "$baseline" ] && ! "$baseline" --all < "$input" | cmp -s - "$input.out"; then
    echo "the baseline writes other bytes for $input" >&2
    exit 2
  fi
  for kind in "${kinds[@]}"; do : > "$input.$kind"; done
  for ((i = 0; i < runs; ++i)); do
    timeInto "$input.pipe" '"$garments" --all < "$input" | cat > /dev/null'
    [ -z "$baseline" ] || timeInto "$input.basePipe" '"$baseline" --all < "$input" | cat > /dev/null'
    timeInto "$input.cat" 'cat "$input.out" | cat > /dev/null'
    timeInto "$input.null" '"$garments" --all < "$input" > /dev/null'
    [ -z "$baseline" ] || timeInto "$input.baseNull" '"$baseline" --all < "$input" > /dev/null'
  done
  for kind in "${kinds[@]}"; do printf '%s ' "$(median < "$input.$kind")"; done
  echo
}

ratioOf() { echo "$1 / $2" | bc -l; }

echo "a b c d e f g h i j" > "$work/in10"
echo "a b c d e f g h i j k" > "$work/in11"
read -r garmentsTime catTime nullTime basePipeTime baseNullTime < <(timeAgainstCat "$work/in10")
bytes10=$(stat -c %s "$work/in10.out")
ratio=$(ratioOf "$garmentsTime" "$catTime")

# For comparison: names of different lengths, no two in a row alike.
echo "a bb c dd e ff g hh i jj" > "$work/mixed10"
read -r mixedTime mixedCatTime mixedNullTime mixedBasePipe mixedBaseNull < <(timeAgainstCat "$work/mixed10")
bytesMixed=$(stat -c %s "$work/mixed10.out")

read -r _ peak10 < <(peakOf "$garments" --all < "$work/in10")
read -r seconds11 peak11 < <(peakOf "$garments" --all < "$work/in11")
bytes11=$("$garments" --all < "$work/in11" | wc -c)

verdict() { if [ "$(echo "$1" | bc -l)" = 1 ]; then echo "met"; else echo "MISSED"; fi; }
printf '10 garments, no pairs: 3628800 orders, %d bytes of output\n' "$bytes10"
printf '  garments --all | cat > /dev/null   %.3f s (median of %d)\n' "$garmentsTime" "$runs"
printf '  cat same bytes | cat > /dev/null   %.3f s (median of %d)\n' "$catTime" "$runs"
printf '  ratio %.2f (target <= 1.5: %s)\n' "$ratio" "$(verdict "$ratio <= 1.5")"
printf '  garments --all > /dev/null         %.3f s (no target)\n' "$nullTime"
if [ -n "$baseline" ]; then
  printf '  baseline: | cat %.3f s, ratio %.2f; > /dev/null %.3f s\n' "$basePipeTime" \
    "$(ratioOf "$basePipeTime" "$catTime")" "$baseNullTime"
fi
printf '  peak memory %.1f MiB (target <= 100 MiB: %s)\n' "$(echo "$peak10 / 1024" | bc -l)" \
  "$(verdict "$peak10 <= 102400")"
printf '10 garments of 1 and 2 letters, no pairs: %d bytes of output (no target)\n' "$bytesMixed"
printf '  garments | cat %.3f s, cat %.3f s, ratio %.2f; > /dev/null %.3f s\n' "$mixedTime" \
  "$mixedCatTime" "$(ratioOf "$mixedTime" "$mixedCatTime")" "$mixedNullTime"
if [ -n "$baseline" ]; then
  printf '  baseline: | cat %.3f s, ratio %.2f; > /dev/null %.3f s\n' "$mixedBasePipe" \
    "$(ratioOf "$mixedBasePipe" "$mixedCatTime")" "$mixedBaseNull"
fi
printf '11 garments, no pairs: 39916800 orders, %d bytes of output\n' "$bytes11"
printf '  peak memory %.1f MiB (target <= 1024 MiB: %s), %.2f s into /dev/null\n' \
  "$(echo "$peak11 / 1024" | bc -l)" "$(verdict "$peak11 <= 1048576")" "$seconds11"
