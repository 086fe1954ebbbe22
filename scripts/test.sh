#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build and all its tests; the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer; then each fuzzer for a bounded time.
# ZEMTAR_FUZZ_SECONDS sets the fuzzing time per fuzzer (default 60; 0 skips fuzzing).
# With CI=true the builds treat warnings as errors (the ci presets, in build/ci*), and every
# tracked C++ file must be formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${ZEMTAR_FUZZ_SECONDS:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ci=false
[ "${CI:-}" = true ] && ci=true
# Preset names: the users' ones, or their CI twins.
if $ci; then
  release=ci asan=ci-asan fuzz_preset=ci-fuzz
else
  release=release asan=asan fuzz_preset=fuzz
fi

started=$SECONDS
timings=()
section_start=$SECONDS
section_name=""
section() {
  if [ -n "$section_name" ]; then timings+=("$(printf '%-34s %4d s' "$section_name" $((SECONDS - section_start)))"); fi
  section_name=$1
  section_start=$SECONDS
  printf '\n======== %s ========\n' "$1"
}

section "Setup"
scripts/setup.sh

if $ci; then
  section "Format"
  # All tracked C++ files are formatted, so all are checked: a changed file cannot slip by.
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
  echo "clang-format: $(git ls-files '*.cpp' '*.h' | wc -l) files as .clang-format says"
fi

section "Release: build"
cmake --preset "$release" >/dev/null
cmake --build --preset "$release" -j "$jobs"

# Each ctest run's summary is kept for the closing line.
summaries=$(mktemp)
trap 'rm -f "$summaries"' EXIT
run_ctest() {
  local out
  out=$(mktemp)
  set +e
  "$@" 2>&1 | tee "$out"
  local status=${PIPESTATUS[0]}
  set -e
  local totals skipped
  totals=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$out" | tail -n 1)
  skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .*\(Skipped\)$' "$out" || true)
  [ -n "$totals" ] && echo "$totals skipped $skipped" >>"$summaries"
  rm -f "$out"
  return "$status"
}

section "Release: tests"
run_ctest ctest --preset "$release" -j "$jobs"

section "ASan+UBSan: build"
cmake --preset "$asan" >/dev/null
cmake --build --preset "$asan" -j "$jobs"

section "ASan+UBSan: tests"
# Any report fails the test that made it: UBSan is built not to recover, ASan stops itself.
# 8080EXM (label exm) runs in the release tests only: its 2.9 billion one-instruction calls take
# five minutes under the sanitizers, and the shorter exercisers and the processor fuzzer run
# the same instruction bodies there.
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest ctest --preset "$asan" -j "$jobs" -LE exm

section "Web: build and browser tests"
# The page in Debian's chromium, headless, beside the release build's zemtar-headless; the
# harness also prints the measures (transfer size, speed against native, still-screen draws).
ZEMTAR_WARNINGS_AS_ERRORS=$([ "$release" = ci ] && echo ON || echo OFF) scripts/build_web.sh
set +e
ZEMTAR_BIN_DIR=$root/build/$release/bin node tests/web/web_test.mjs 2>&1 | tee "$summaries.web"
web_status=${PIPESTATUS[0]}
set -e
# "web tests: P passed, F failed" joins the closing count as the line ctest would write.
sed -n 's/^web tests: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$summaries.web" |
  awk '{ printf "100%% tests passed, %d tests failed out of %d skipped 0\n", $2, $1 + $2 }' >>"$summaries"
rm -f "$summaries.web"
[ "$web_status" -eq 0 ] || { echo "The browser tests failed" >&2; exit 1; }

if [ "$fuzz_seconds" -gt 0 ]; then
  section "Fuzz: build"
  cmake --preset "$fuzz_preset" >/dev/null
  cmake --build --preset "$fuzz_preset" -j "$jobs"

  section "Fuzz: ${fuzz_seconds} s per fuzzer"
  fuzz=$root/build/$fuzz_preset
  rm -rf "$fuzz/seeds" "$fuzz/artifacts"
  mkdir -p "$fuzz/work/load" "$fuzz/work/cpu" "$fuzz/work/symbols" "$fuzz/work/recording" \
    "$fuzz/work/keymap" "$fuzz/work/settings" "$fuzz/work/png" "$fuzz/work/asm" \
    "$fuzz/artifacts"
  "$fuzz/bin/fuzz_make_corpus" "$fuzz/seeds"
  cp firmware/full.keymap "$fuzz/seeds/keymap/"
  mkdir -p "$fuzz/seeds/asm" && cp firmware/*.a80 "$fuzz/seeds/asm/"
  # Seeds and the kept regression inputs are read; new finds go to work/, kept between runs.
  # Symbol files as large as a program's listing, and the seed of a name redefined 40000 times.
  declare -A max_len=([load]=90200 [cpu]=4096 [symbols]=1048576 [recording]=4096 [keymap]=16384 [settings]=8192 [png]=65536 [asm]=32768)
  # The loader's dictionary: its signatures and the type byte.
  declare -A dict=([load]="-dict=$root/tests/fuzz/load.dict" [cpu]="" [symbols]="" [recording]="" [keymap]="" [settings]="" [png]="" [asm]="")
  fuzzers=(load cpu symbols recording keymap png asm)
  # The settings reader is built where Qt is.
  [ -x "$fuzz/bin/fuzz_settings" ] && fuzzers+=(settings)
  pids=()
  for name in "${fuzzers[@]}"; do
    dirs=("$fuzz/work/$name")
    [ -d "$fuzz/seeds/$name" ] && dirs+=("$fuzz/seeds/$name")
    [ -d "$root/tests/fuzz/corpus/$name" ] && dirs+=("$root/tests/fuzz/corpus/$name")
    "$fuzz/bin/fuzz_$name" -max_total_time="$fuzz_seconds" -max_len="${max_len[$name]}" -timeout=20 \
      ${dict[$name]} \
      -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$name-" \
      "${dirs[@]}" >"$fuzz/fuzz_$name.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for i in "${!fuzzers[@]}"; do
    name=${fuzzers[$i]}
    if wait "${pids[$i]}"; then
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz/fuzz_$name.log")
      speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$fuzz/fuzz_$name.log")
      echo "fuzz_$name: passed, ${runs:-?} executions, ${speed:-?} per second"
    else
      failed=1
      echo "fuzz_$name: FAILED; the log ends:"
      tail -n 60 "$fuzz/fuzz_$name.log"
      ls "$fuzz/artifacts" | sed 's/^/  kept input: build\/fuzz\/artifacts\//'
    fi
  done
  if [ $failed -ne 0 ]; then
    echo "A fuzzer failed: reproduce with build/$fuzz_preset/bin/fuzz_NAME INPUT" >&2
    exit 1
  fi
fi

section "Done"
printf '%s\n' "${timings[@]}"
printf '%-34s %4d s\n' "Total" $((SECONDS - started))
# Each line: "N% tests passed, F tests failed out of T skipped S"; ctest counts skips as passes.
awk '{ total += $(NF - 2); failed += $4; skipped += $NF }
     END { printf "Tests: %d passed, %d failed, %d skipped\n", total - failed - skipped, failed, skipped }' "$summaries"
