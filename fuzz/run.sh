#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each one for a bounded time from its committed corpus with a fixed seed. New inputs go to a
# scratch folder, never into the repository. Usage: fuzz/run.sh [seconds per target, default 15]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${QUORVEL_BUILD_ROOT:-$root/build}
seconds=${1:-15}

# libFuzzer and the sanitizers' runtime come with the clang of the same major version.
"$root/scripts/deps.sh" clang
major=$(clang -dumpversion | cut -d. -f1)
"$root/scripts/deps.sh" "libclang-rt-$major-dev"

CC=clang CXX=clang++ cmake -S "$root" -B "$builds/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_WERROR=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_GUI=OFF -DQUORVEL_TESTS=OFF \
  -DQUORVEL_BENCH=OFF >/dev/null
targets=(PageEncoding TextLines HtmlMerge)
cmake --build "$builds/fuzz" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=$builds/fuzz/artifacts
mkdir -p "$artifacts"
for t in "${targets[@]}"; do
  echo "Fuzzing $t for ${seconds}s"
  mkdir -p "$scratch/$t"
  if ! "$builds/fuzz/bin/fuzz_$t" -seed=1 -max_total_time="$seconds" -max_len=4096 -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/$t.dict" -artifact_prefix="$artifacts/$t-" \
    "$scratch/$t" "$root/fuzz/corpus/$t" >"$scratch/$t.log" 2>&1; then
    cat "$scratch/$t.log"
    echo "FAILED: fuzz_$t found an input that breaks a property; it is kept in $artifacts" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$scratch/$t.log" || true
done
echo "Fuzzing found nothing."
