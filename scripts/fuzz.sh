#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang with libFuzzer, ASan+UBSan)
# and runs each for SECONDS (default 30) on a temporary copy of its seed
# corpus in fuzz/corpus/<name>/. Fails on any crash, leak or sanitizer report;
# the input that did it is kept in build-fuzz/artifacts/.
#   scripts/fuzz.sh [SECONDS]             every target
#   FUZZ_TARGETS="level config" scripts/fuzz.sh 60    some of them
#   FUZZ_RUNS=1000000 scripts/fuzz.sh     a number of executions instead of a time
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
jobs="${JOBS:-4}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -lt 1 ]]; then
  echo "fuzz: SECONDS must be a whole number of at least 1, got \"$seconds\"" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="build-fuzz/artifacts"
mkdir -p "$artifacts"

targets=()
if [[ -n "${FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  for src in fuzz/*_fuzz.cpp; do
    name="$(basename "$src" _fuzz.cpp)"
    targets+=("$name")
  done
fi

failed=()
for name in "${targets[@]}"; do
  bin="build-fuzz/fuzz/${name}_fuzz"
  if [[ ! -x "$bin" ]]; then
    echo "fuzz: no target $bin (declare it with kb_add_fuzzer in fuzz/CMakeLists.txt)" >&2
    failed+=("$name")
    continue
  fi
  corpus="$work/$name"
  mkdir -p "$corpus"
  if [[ -d "fuzz/corpus/$name" ]]; then cp -R "fuzz/corpus/$name/." "$corpus/"; fi
  limit=(-max_total_time="$seconds")
  label="$seconds s"
  if [[ -n "${FUZZ_RUNS:-}" ]]; then limit=(-runs="$FUZZ_RUNS"); label="$FUZZ_RUNS runs"; fi
  echo "== $name ($label)"
  log="$work/$name.log"
  # -timeout: one input taking over 10 s is a hang; -rss_limit_mb: a
  # reader that grows without bound fails instead of swapping.
  if "$bin" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/${name}-" "$corpus" >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|Done )' "$log" || true
  else
    echo "fuzz: $name failed; the input is under $artifacts/" >&2
    tail -n 60 "$log" >&2
    failed+=("$name")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets passed"
