#!/usr/bin/env bash
# Benchmark of the all-orders mode of garments, which lists N! orders when
# there are no pairs:
#   - 10 garments: wall time of `garments --all | cat > /dev/null` against
#     `cat FILE | cat > /dev/null` with FILE holding the very same bytes
#     (median of RUNS runs each, taken in turns), and peak memory;
#   - 11 garments: peak memory and the size of the output.
# Usage: run.sh GARMENTS [PEAK_MEMORY_WRAPPER] (RUNS=7 in the environment)
set -euo pipefail

garments=${1:?usage: run.sh GARMENTS [PEAK_MEMORY_WRAPPER]}
wrapper=${2:-}
runs=${RUNS:-7}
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

# Prints "<garments seconds> <cat seconds>": the medians of `runs` runs, taken
# in turns, of `garments --all` on INPUT and of `cat` on the same bytes, each
# into a pipe to `cat > /dev/null`. The bytes are left in INPUT.out.
timeAgainstCat() {
  local input=$1 start end
  "$garments" --all < "$input" > "$input.out"
  : > "$input.times-garments"
  : > "$input.times-cat"
  for ((i = 0; i < runs; ++i)); do
    start=$EPOCHREALTIME
    "$garments" --all < "$input" | cat > /dev/null
    end=$EPOCHREALTIME
    echo "$end - $start" | bc -l >> "$input.times-garments"
    start=$EPOCHREALTIME
    cat "$input.out" | cat > /dev/null
    end=$EPOCHREALTIME
    echo "$end - $start" | bc -l >> "$input.times-cat"
  done
  echo "$(median < "$input.times-garments") $(median < "$input.times-cat")"
}

echo "a b c d e f g h i j" > "$work/in10"
echo "a b c d e f g h i j k" > "$work/in11"
read -r garmentsTime catTime < <(timeAgainstCat "$work/in10")
bytes10=$(stat -c %s "$work/in10.out")
ratio=$(echo "$garmentsTime / $catTime" | bc -l)

# For comparison: names of different lengths take the general path.
echo "a bb c dd e ff g hh i jj" > "$work/mixed10"
read -r mixedTime mixedCatTime < <(timeAgainstCat "$work/mixed10")
bytesMixed=$(stat -c %s "$work/mixed10.out")

read -r _ peak10 < <(peakOf "$garments" --all < "$work/in10")
read -r seconds11 peak11 < <(peakOf "$garments" --all < "$work/in11")
bytes11=$("$garments" --all < "$work/in11" | wc -c)

verdict() { if [ "$(echo "$1" | bc -l)" = 1 ]; then echo "met"; else echo "MISSED"; fi; }
printf '10 garments, no pairs: 3628800 orders, %d bytes of output\n' "$bytes10"
printf '  garments --all | cat > /dev/null   %.3f s (median of %d)\n' "$garmentsTime" "$runs"
printf '  cat same bytes | cat > /dev/null   %.3f s (median of %d)\n' "$catTime" "$runs"
printf '  ratio %.2f (target <= 1.5: %s)\n' "$ratio" "$(verdict "$ratio <= 1.5")"
printf '  peak memory %.1f MiB (target <= 100 MiB: %s)\n' "$(echo "$peak10 / 1024" | bc -l)" \
  "$(verdict "$peak10 <= 102400")"
printf '10 garments of 1 and 2 letters, no pairs: %d bytes of output (no target)\n' "$bytesMixed"
printf '  garments %.3f s, cat %.3f s, ratio %.2f\n' "$mixedTime" "$mixedCatTime" \
  "$(echo "$mixedTime / $mixedCatTime" | bc -l)"
printf '11 garments, no pairs: 39916800 orders, %d bytes of output\n' "$bytes11"
printf '  peak memory %.1f MiB (target <= 1024 MiB: %s), %.2f s into /dev/null\n' \
  "$(echo "$peak11 / 1024" | bc -l)" "$(verdict "$peak11 <= 1048576")" "$seconds11"
