#!/usr/bin/env bash
# Throughput of the key loop with keys piped in: N keys (default 10 million,
# mostly 0 and 1, with r and ignored keys between them), output thrown away.
# Prints keys per second and the peak resident memory.
#
# Usage: bench/lamps/run.sh [BINARY] [N]
set -euo pipefail
binary=${1:-build/release/bin/lamps}
count=${2:-10000000}
keys=$(mktemp)
trap 'rm -f "$keys"' EXIT
# A fixed pattern, so runs compare: 16 keys, 14 of them steps.
(set +o pipefail; yes '0110100111x01r10' | tr -d '\n' | head -c "$count" > "$keys")

best=""
for run in 1 2 3; do
  start=$(date +%s.%N)
  "$binary" < "$keys" > /dev/null
  end=$(date +%s.%N)
  seconds=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" = 1 ]; then best=$seconds; fi
done
printf 'keys: %d  best of 3: %.3f s  %.1f million keys/s\n' "$count" "$best" \
  "$(echo "$count / $best / 1000000" | bc -l)"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f 'peak resident memory: %M KiB' "$binary" < "$keys" > /dev/null
fi
