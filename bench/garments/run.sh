#!/usr/bin/env bash
# Benchmark of the all-orders mode of garments (`garments --all`) on the
# shapes of input users have, each written into /dev/null, into a file and
# through a pipe to `cat > /dev/null`, with its peak memory:
#   - random pair graphs: garments g0 to gN-1 in a random order, each after
#     each earlier one with a probability (garments_bench_shapes list: 14 to
#     48 garments, densities 0.10 to 0.55, seeds drawn from both, kept where
#     the output takes 50 MB to 2 GB; nothing picked by how it times);
#   - the 22 garments with 87 random pairs of random_pairs_22.txt;
#   - 9 garments without pairs, then a chain of 20 after all of them;
#   - 10 and 11 garments without pairs (255 MB and 3 GB);
#   - a chain of 24 garments and one free garment;
#   - 12 garments in 6 pairs;
#   - and, for its memory alone, 12 garments without pairs (39 GB, once).
# With BASELINE set to another garments binary (the build that held every
# level whole, say), it runs in the same turns, must write the same bytes,
# and the targets are checked against it:
#   - into /dev/null at most 1.1 times its time, into a file and through the
#     pipe at most 1.0 times;
#   - the peak memory at most 64 MiB on every shape;
#   - into a file at most 1.15 times the time into /dev/null plus the time a
#     minimal writer (garments_write_bytes: one 64 KiB buffer) takes to write
#     as many bytes into a file.
# Each target is judged by the ratio as the table prints it, to two decimals.
# With EARLIER set to a third binary (the build before, say), it runs in the
# same turns too, and on 10 and 11 garments without pairs it must not be
# faster into a file or through the pipe. The script exits 1 when a target
# is missed.
#
# Usage: run.sh BIN_DIR, the directory of garments, garments_bench_shapes,
# garments_write_bytes and garments_peak_memory (RUNS=6, BASELINE=,
# EARLIER=, ONLY= a pattern of shape names, in the environment). The times
# are medians, the builds taking turns at going first: of 3 runs, one slow
# run of a build that needs fresh memory moved a 50 ms shape by 15 %. Six
# runs go through three builds in every order once. Pin it to quiet cores
# on a shared machine:
#   taskset -c 12,13 bench/garments/run.sh build/release/bin
# The file case writes up to 3 GB into a scratch file under TMPDIR (or
# /tmp), deleted after every run; with a baseline and an earlier build it
# took 19 minutes on two cores (RUNS=6).
set -euo pipefail

bin=${1:?usage: run.sh BIN_DIR}
garments=$bin/garments
runs=${RUNS:-6}
baseline=${BASELINE:-}
earlier=${EARLIER:-}
only=${ONLY:-}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missed=0
verdict=

# Prints "<seconds> <kilobytes>" for the command given, its output dropped.
peakOf() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$work/usage" "$@" > /dev/null
  else
    "$bin/garments_peak_memory" "$@" 2> "$work/usage" > /dev/null
  fi
  tail -n 1 "$work/usage"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Judges a condition bc can evaluate: sets `verdict` to "met" or "MISSED",
# and counts a miss.
judge() {
  if [ "$(echo "$1" | bc -l)" = 1 ]; then
    verdict=met
  else
    verdict=MISSED
    missed=$((missed + 1))
  fi
}
# Prints A / B to the two decimals the table shows, by which the targets are
# judged: a run of 50 ms is timed to a millisecond or so, and a ratio printed
# as 1.00 is a tie, not a miss.
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
# The condition that NEW seconds are at most LIMIT times OTHER, by the ratio
# printed, or within the millisecond a run is timed to: the chain of 24, a
# run of 1.5 ms, came out 1.05, 1.00 and 1.02 times the levels held into a
# file or a pipe in three full runs.
withinRatio() { echo "$(ratio "$1" "$2") <= $3 || $1 - $2 < 0.001"; }

# Appends to FILE the wall time of BINARY on INPUT, its output going INTO
# (null, file or pipe).
timeInto() {
  local file=$1 binary=$2 input=$3 into=$4 start end
  start=$EPOCHREALTIME
  case $into in
    null) "$binary" --all < "$input" > /dev/null ;;
    file) "$binary" --all < "$input" > "$work/scratch.out" ;;
    pipe) "$binary" --all < "$input" | cat > /dev/null ;;
  esac
  end=$EPOCHREALTIME
  rm -f "$work/scratch.out"
  echo "$end - $start" | bc -l >> "$file"
}

# Appends to FILE the wall time of the minimal writer writing BYTES into a
# file.
timeWriter() {
  local file=$1 bytes=$2 start end
  start=$EPOCHREALTIME
  "$bin/garments_write_bytes" "$bytes" > "$work/scratch.out"
  end=$EPOCHREALTIME
  rm -f "$work/scratch.out"
  echo "$end - $start" | bc -l >> "$file"
}

# Times garments (and the baseline and the earlier build) on the shape NAME
# in INPUT into every way, prints its lines of the table and checks its
# targets. With "earlier" as third argument, the earlier build must not be
# faster into a file and through the pipe.
benchShape() {
  local name=$1 input=$2 checkEarlier=${3:-} bytes way i new base old writer peak basePeak oldPeak
  bytes=$("$garments" --all < "$input" | wc -c)
  if [ -n "$baseline" ] && ! cmp -s <("$garments" --all < "$input") <("$baseline" --all < "$input"); then
    echo "$name: the baseline writes other bytes" >&2
    exit 2
  fi
  rm -f "$work"/t.*
  # The builds take turns at going first, and at following each other, in
  # every order: into a file each takes the memory that the one before has
  # just let go, which the system gives faster than memory it has had back
  # for a while (11 garments without pairs into tmpfs, back to back, 3 runs:
  # right after the levels held 1.79 to 1.86 s, the walk and this build
  # alike; after the other one, 1.85 to 2.02 s). Run i goes through them in
  # turn from the (i / 2)-th, forwards when i is even and backwards when odd.
  local builds=(new) k n
  if [ -n "$baseline" ]; then builds+=(base); fi
  if [ -n "$earlier" ]; then builds+=(old); fi
  n=${#builds[@]}
  declare -A binaryOf=([new]=$garments [base]=$baseline [old]=$earlier)
  for ((i = 0; i < runs; ++i)); do
    for way in null file pipe; do
      for ((k = 0; k < n; ++k)); do
        local build=${builds[(i / 2 + (i % 2 == 0 ? k : n - k)) % n]}
        timeInto "$work/t.$build.$way" "${binaryOf[$build]}" "$input" "$way"
      done
    done
    timeWriter "$work/t.writer" "$bytes"
  done
  read -r _ peak < <(peakOf "$garments" --all < "$input")
  printf '%-22s %6.0f MB  peak %5.1f MiB' "$name" "$(echo "$bytes / 1000000" | bc -l)" \
    "$(echo "$peak / 1024" | bc -l)"
  if [ -n "$baseline" ]; then
    read -r _ basePeak < <(peakOf "$baseline" --all < "$input")
    printf ' (baseline %.1f MiB)' "$(echo "$basePeak / 1024" | bc -l)"
  fi
  if [ -n "$earlier" ]; then
    read -r _ oldPeak < <(peakOf "$earlier" --all < "$input")
    printf ' (earlier %.1f MiB)' "$(echo "$oldPeak / 1024" | bc -l)"
  fi
  judge "$peak <= 65536"
  printf '  %s\n' "$verdict"
  declare -A targets=([null]=1.1 [file]=1.0 [pipe]=1.0)
  for way in null file pipe; do
    new=$(median < "$work/t.new.$way")
    printf '    %-5s %8.3f s' "$way" "$new"
    if [ -n "$baseline" ]; then
      base=$(median < "$work/t.base.$way")
      r=$(ratio "$new" "$base")
      judge "$(withinRatio "$new" "$base" "${targets[$way]}")"
      printf '  baseline %8.3f s  ratio %5s (<= %s: %s)' "$base" "$r" "${targets[$way]}" "$verdict"
    fi
    if [ -n "$earlier" ]; then
      old=$(median < "$work/t.old.$way")
      printf '  earlier %8.3f s' "$old"
      if [ -n "$checkEarlier" ] && [ "$way" != null ]; then
        r=$(ratio "$new" "$old")
        judge "$(withinRatio "$new" "$old" 1.0)"
        printf ' ratio %5s (<= 1.0: %s)' "$r" "$verdict"
      fi
    fi
    echo
  done
  writer=$(median < "$work/t.writer")
  new=$(median < "$work/t.new.file")
  base=$(median < "$work/t.new.null")
  r=$(ratio "$new" "($base + $writer)")
  judge "$r <= 1.15"
  printf '    file against /dev/null %.3f s + writer %.3f s: %s (<= 1.15: %s)\n' "$base" "$writer" \
    "$r" "$verdict"
}

wanted() { [ -z "$only" ] || [[ $1 == *$only* ]]; }

echo "a b c d e f g h i j" > "$work/free10"
echo "a b c d e f g h i j k" > "$work/free11"
echo "a b c d e f g h i j k l" > "$work/free12"
{
  printf 'g%d ' {0..24}
  echo
  for g in {1..23}; do echo "g$g g$((g + 1))"; done
} > "$work/chain"
{
  echo "a b c d e f g h i j k l"
  printf '%s\n' "a b" "c d" "e f" "g h" "i j" "k l"
} > "$work/pairs12"
"$bin/garments_bench_shapes" wide 9 20 > "$work/wide"

echo "garments --all, median of $runs runs${baseline:+, against $baseline in turns}:"
while read -r garmentCount density seed _; do
  name="random $garmentCount $density"
  wanted "$name" || continue
  "$bin/garments_bench_shapes" random "$garmentCount" "$density" "$seed" > "$work/random"
  benchShape "$name" "$work/random"
done < <("$bin/garments_bench_shapes" list 50000000 2000000000)
if wanted "22 garments file"; then benchShape "22 garments file" "$here/random_pairs_22.txt"; fi
if wanted "9 free, chain of 20"; then benchShape "9 free, chain of 20" "$work/wide"; fi
if wanted "10 free"; then benchShape "10 free" "$work/free10" earlier; fi
if wanted "11 free"; then benchShape "11 free" "$work/free11" earlier; fi
if wanted "chain of 24 and 1"; then benchShape "chain of 24 and 1" "$work/chain"; fi
if wanted "12 in 6 pairs"; then benchShape "12 in 6 pairs" "$work/pairs12"; fi

if wanted "12 free"; then
  read -r seconds peak < <(peakOf "$garments" --all < "$work/free12")
  judge "$peak <= 65536"
  printf '%-22s %s s into /dev/null, peak %.1f MiB (<= 64 MiB: %s)\n' "12 free" "$seconds" \
    "$(echo "$peak / 1024" | bc -l)" "$verdict"
fi

if ((missed > 0)); then
  echo "targets missed: $missed"
  exit 1
fi
echo "every target met"
