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
declare -A DICT=(
  [fuzz_waveform_header]=waveform_header.dict [fuzz_state_file]=state_file.dict
  [fuzz_text_conversions]=text.dict [fuzz_constellation_file]=text.dict [fuzz_bit_pattern]=""
  [fuzz_resource_string]=resource.dict [fuzz_set_value]=set_value.dict [fuzz_rpc_reply]=""
)
TARGETS=(fuzz_waveform_header fuzz_state_file fuzz_text_conversions fuzz_constellation_file fuzz_bit_pattern
         fuzz_resource_string fuzz_set_value fuzz_rpc_reply)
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
