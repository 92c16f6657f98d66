#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ and
# runs each for the given seconds (default 60), starting from the seed corpus in
# tests/fuzz/corpus (copied, so the repository's seeds stay as they are). A crash stops
# with its input saved in build-fuzz/artifacts/. Idempotent.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_FUZZ_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"

bash "$ROOT/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEX_FUZZ=ON -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_BENCH=OFF
# The targets and their dictionaries, from the one list.
declare -A DICT=()
TARGETS=()
while read -r name _library dict; do
  case "$name" in fuzz_*) ;; *) continue ;; esac
  TARGETS+=("$name")
  DICT[$name]=$([ "$dict" = "-" ] && echo "" || echo "$dict")
done < "$ROOT/tests/fuzz/targets.txt"
cmake --build "$BUILD" --parallel --target "${TARGETS[@]}"

export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
mkdir -p "$BUILD/artifacts"
for t in "${TARGETS[@]}"; do
  work="$BUILD/corpus/$t"
  mkdir -p "$work"
  dict=()
  [ -n "${DICT[$t]}" ] && dict=(-dict="$ROOT/tests/fuzz/dict/${DICT[$t]}")
  echo "== $t (${SECONDS_EACH}s)"
  "$BUILD/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$t-" "${dict[@]}" "$work" "$ROOT/tests/fuzz/corpus/$t" >/dev/null 2>"$BUILD/$t.log" \
    || { tail -40 "$BUILD/$t.log"; echo "fuzz: $t found a failure"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$BUILD/$t.log" | sed "s/^/$t /"
done
echo "fuzz: no failure in ${#TARGETS[@]} targets"
