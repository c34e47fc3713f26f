#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset) and runs each one for a bounded
# time on its seed corpus.
#
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET_NAME_PATTERN]
#
# A target fuzz_<program>_<what> keeps its seed corpus in
# <program>/fuzz_corpus/<what>/: what fuzzing found. A target that takes the
# golden cases of <program>/testdata/ as inputs too has its replay built
# beside it, which writes them as seeds into build/fuzz/golden/. New inputs
# are written to a scratch corpus under build/fuzz/corpus/, never into the
# repository; a crash leaves its input in build/fuzz/findings/ (copy it into
# the seed corpus once fixed, so that it stays a regression case).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
pattern=${2:-}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/findings
status=0
for target in build/fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  [[ $name != *_replay ]] || continue
  [[ -z "$pattern" || "$name" == *$pattern* ]] || continue
  rest=${name#fuzz_}
  program=${rest%%_*}
  what=${rest#*_}
  seeds="$program/fuzz_corpus/$what"
  scratch="build/fuzz/corpus/$name"
  mkdir -p "$scratch"
  corpora=("$scratch" "$seeds")
  if [ -x "${target}_replay" ]; then
    golden="build/fuzz/golden/$name"
    rm -rf "$golden"
    "${target}_replay" --write-golden "$program/testdata" "$golden" > /dev/null
    corpora+=("$golden")
  fi
  echo "== $name for ${seconds}s (seeds: ${corpora[*]:1})"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$name-" "${corpora[@]}" 2>&1 |
      grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|.*cov: )' |
      tail -n 4; then
    :
  fi
  if ls "build/fuzz/findings/$name-"* >/dev/null 2>&1; then
    echo "!! $name left findings in build/fuzz/findings/"
    status=1
  fi
done
exit $status
