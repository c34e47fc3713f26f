#!/usr/bin/env bash
# Times planner (the fast month scan) against planner_literal (the plain scan
# that looks at every position every month) on three families of price
# lists at growing sizes, and checks the speed targets:
#
#   1. income 10 with n prices of 10, n = 100,000: planner at least 100 times
#      faster than the plain scan;
#   2. the same family, doubling n: planner's time grows at most 2.2 times
#      (the median over the rounds of the two sizes' times in one round,
#      checked on the pairs whose smaller time is at least 50 ms, where the
#      clock is good enough);
#   3. income 1 with the prices 1, 2, 4, ..., 2^23 (16,777,215 months):
#      planner piped into `wc -c` within 2 times `cat` of its output piped
#      into `wc -c` (the two timed in turn, best of PIPED_RUNS runs each).
#
# The third family, random prices, is timed for the record. The plain scan
# takes n times the months, so it is run only up to the sizes listed in
# LITERAL_MAX_*; larger sizes show "-". Each figure of planner is the best of
# ROUNDS runs, each of the plain scan the best of RUNS runs (of one run when
# that takes over 5 seconds). Output goes to /dev/null unless said otherwise.
#
# Usage: bench/planner/run.sh [BIN_DIR]   (default build/release/bin)
# Exit status 0 when every target is met, 1 otherwise.
set -euo pipefail

BIN_DIR=${1:-build/release/bin}
PLANNER=$BIN_DIR/planner
LITERAL=$BIN_DIR/planner_literal
RUNS=${RUNS:-3}
ROUNDS=${ROUNDS:-9}
PIPED_RUNS=${PIPED_RUNS:-7}
LITERAL_MAX_EQUAL=100000
LITERAL_MAX_POWERS=24
LITERAL_MAX_RANDOM=32000

for program in "$PLANNER" "$LITERAL"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: build with cmake --workflow --preset release" >&2
    exit 2
  fi
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

now() { date +%s%N; }

# seconds_of COMMAND...: the best wall time of RUNS runs, in seconds.
seconds_of() {
  local best="" start end elapsed run
  for ((run = 0; run < RUNS; run++)); do
    start=$(now)
    "$@"
    end=$(now)
    elapsed=$((end - start))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    # A slow run is timed once.
    if [ "$elapsed" -gt 5000000000 ]; then break; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

run_to_null() { "$1" <"$2" >/dev/null; }

equal_input() { awk -v n="$1" 'BEGIN { print 10; for (i = 0; i < n; i++) print 10 }' >"$2"; }
powers_input() { awk -v n="$1" 'BEGIN { print 1; p = 1; for (i = 0; i < n; i++) { print p; p *= 2 } }' >"$2"; }
# Income 1000 and prices drawn from 1 to 2000, cut to what the list can pay;
# the plan sells in most months.
random_input() {
  awk -v n="$1" 'BEGIN { srand(7); t = 1000; print t
    for (i = 0; i < n; i++) { p = int(rand() * 2000) + 1; if (p > t) p = t; print p; t += p } }' >"$2"
}

failures=0
check() {
  local what=$1 ok=$2
  if [ "$ok" = 1 ]; then echo "PASS  $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}

# family NAME GENERATOR LITERAL_MAX SIZES...: prints a table; remembers the
# times in FAST[n] and SLOW[n]. The planner's runs go round the sizes, one run
# of each size a round for ROUNDS rounds, so that a busy spell of the machine
# slows all sizes alike rather than one of them, which would skew their
# ratios.
declare -A FAST SLOW ROUND_TIMES
family() {
  local name=$1 generator=$2 literalMax=$3
  shift 3
  echo
  echo "== $name"
  printf '%10s %12s %12s %14s %12s %9s\n' n months "output bytes" "planner s" "literal s" speedup
  FAST=()
  SLOW=()
  ROUND_TIMES=()
  local n input slow months bytes speedup run elapsed
  declare -A MONTHS BYTES
  for n in "$@"; do
    input=$WORK/$name-$n.in
    "$generator" "$n" "$input"
    "$PLANNER" <"$input" >"$WORK/out"
    MONTHS[$n]=$(grep -c '^Month: ' "$WORK/out" || true)
    BYTES[$n]=$(wc -c <"$WORK/out")
  done
  for ((run = 0; run < ROUNDS; run++)); do
    for n in "$@"; do
      elapsed=$(RUNS=1 seconds_of run_to_null "$PLANNER" "$WORK/$name-$n.in")
      FAST[$n]=$(awk -v a="$elapsed" -v b="${FAST[$n]:-}" 'BEGIN { print (b == "" || a < b) ? a : b }')
      ROUND_TIMES[$n]+="$elapsed "
    done
  done
  for n in "$@"; do
    slow=-
    speedup=-
    if [ "$n" -le "$literalMax" ]; then
      slow=$(seconds_of run_to_null "$LITERAL" "$WORK/$name-$n.in")
      SLOW[$n]=$slow
      speedup=$(awk -v a="$slow" -v b="${FAST[$n]}" 'BEGIN { if (b > 0) printf "%.0fx", a / b; else print "inf" }')
    fi
    printf '%10s %12s %12s %14s %12s %9s\n' "$n" "${MONTHS[$n]}" "${BYTES[$n]}" "${FAST[$n]}" "$slow" "$speedup"
  done
}

family "equal prices: income 10, n prices of 10" equal_input $LITERAL_MAX_EQUAL \
  12500 25000 50000 100000 200000 400000 800000 1600000 3200000
equalSizes=(12500 25000 50000 100000 200000 400000 800000 1600000 3200000)
echo
# The ratio of a pair is the median, over the rounds, of the two sizes' times
# in the same round: the two ran a moment apart, and the median leaves out
# the rounds that a busy spell or a lucky run set apart.
echo "planner time ratio when n doubles (median over the rounds):"
worstRatio=0
for ((i = 1; i < ${#equalSizes[@]}; i++)); do
  small=${equalSizes[i - 1]}
  large=${equalSizes[i]}
  ratio=$(awk -v a="${ROUND_TIMES[$large]}" -v b="${ROUND_TIMES[$small]}" 'BEGIN {
    n = split(a, large, " "); split(b, small, " ")
    for (r = 1; r <= n; r++) {
      ratio = small[r] > 0 ? large[r] / small[r] : 0
      for (k = r - 1; k >= 1 && ratios[k] > ratio; k--) ratios[k + 1] = ratios[k]
      ratios[k + 1] = ratio
    }
    printf "%.2f", n % 2 ? ratios[(n + 1) / 2] : (ratios[n / 2] + ratios[n / 2 + 1]) / 2 }')
  counted=$(awk -v b="${FAST[$small]}" 'BEGIN { print (b >= 0.05) ? "checked" : "too short to check" }')
  echo "  $small -> $large: $ratio ($counted)"
  if [ "$counted" = checked ]; then
    worstRatio=$(awk -v a="$ratio" -v b="$worstRatio" 'BEGIN { print (a > b) ? a : b }')
  fi
done
speedup100k=$(awk -v a="${SLOW[100000]}" -v b="${FAST[100000]}" 'BEGIN { printf "%.0f", a / b }')
equalTarget1=$(awk -v s="$speedup100k" 'BEGIN { print (s >= 100) ? 1 : 0 }')
equalTarget2=$(awk -v r="$worstRatio" 'BEGIN { print (r > 0 && r <= 2.2) ? 1 : 0 }')

family "powers of two: income 1, prices 1, 2, 4, ..., 2^(n-1)" powers_input $LITERAL_MAX_POWERS \
  12 14 16 18 20 22 24

family "random prices: income 1000, prices 1 to 2000" random_input $LITERAL_MAX_RANDOM \
  1000 2000 4000 8000 16000 32000 100000 200000 400000 800000

echo
echo "== powers of two, n = 24, against cat into the same consumer (wc -c)"
powersInput=$WORK/powers-24.in
powersOutput=$WORK/powers-24.out
powers_input 24 "$powersInput"
"$PLANNER" <"$powersInput" >"$powersOutput"
if "$LITERAL" <"$powersInput" | cmp -s - "$powersOutput"; then
  echo "planner and planner_literal print the same $(wc -c <"$powersOutput") bytes"
else
  echo "planner and planner_literal differ"
  failures=$((failures + 1))
fi
planner_piped() { "$PLANNER" <"$powersInput" | wc -c >/dev/null; }
cat_piped() { cat "$powersOutput" | wc -c >/dev/null; }
# The two are timed in turn, best of PIPED_RUNS each, so that a busy moment of
# the machine does not fall on one of them only.
catBest=""
plannerBest=""
for ((run = 0; run < PIPED_RUNS; run++)); do
  catRun=$(RUNS=1 seconds_of cat_piped)
  plannerRun=$(RUNS=1 seconds_of planner_piped)
  catBest=$(awk -v a="$catRun" -v b="$catBest" 'BEGIN { print (b == "" || a < b) ? a : b }')
  plannerBest=$(awk -v a="$plannerRun" -v b="$plannerBest" 'BEGIN { print (b == "" || a < b) ? a : b }')
done
catSeconds=$catBest
plannerSeconds=$plannerBest
powersRatio=$(awk -v a="$plannerSeconds" -v b="$catSeconds" 'BEGIN { printf "%.2f", a / b }')
echo "cat | wc -c:     $catSeconds s"
echo "planner | wc -c: $plannerSeconds s  ($powersRatio times cat)"
powersTarget=$(awk -v r="$powersRatio" 'BEGIN { print (r <= 2) ? 1 : 0 }')

echo
echo "== targets"
check "equal prices, n = 100000: planner ${speedup100k}x faster than the plain scan (>= 100x)" "$equalTarget1"
check "equal prices, n doubled: planner time grows at most ${worstRatio}x (<= 2.2x)" "$equalTarget2"
check "powers of two, n = 24: planner ${powersRatio}x the time of cat (<= 2x)" "$powersTarget"
exit $((failures > 0 ? 1 : 0))
