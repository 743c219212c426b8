#!/usr/bin/env bash
# Builds what the benchmarks need (the release preset, and the web page's folder when emscripten
# is installed), runs every benchmark once, one after the other, and prints the README's
# Measurements tables in Markdown on the standard output; progress, skips and failures go to the
# standard error. What this machine cannot run (no Xvfb, no chromium, no emscripten) is skipped,
# saying why, and its rows say "not measured". Each benchmark's own output and log are kept in
# build/bench-run/. The exit status is 1 when a benchmark failed.
#   bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The machine as the run finds it, before its own builds load it.
started_seconds=$(date +%s)
load=$(cut -d' ' -f1-3 /proc/loadavg)
out=build/bench-run
rm -rf "$out"
mkdir -p "$out"
{
  printf 'date\t%s\n' "$(date -u +%Y-%m-%d)"
  printf 'cores\t%s\n' "$(nproc)"
  printf 'load\t%s\n' "$load"
  printf 'commit\t%s%s\n' "$(git rev-parse --short HEAD)" \
    "$(git diff --quiet HEAD || echo ' with changes')"
} > "$out/machine.tsv"

say() { echo "bench/run.sh: $*" >&2; }

# The status of benchmark $1 for the report: "ok", "skipped: why" or "failed: why".
status() { printf '%s\n' "$2" > "$out/$1.status"; }

# Runs benchmark $1 as the rest of the command line, its standard output into $out/$1.out and
# its standard error into $out/$1.log.
measure() {
  local name=$1
  shift
  say "running $name"
  local begun
  begun=$(date +%s)
  if "$@" > "$out/$name.out" 2> "$out/$name.log"; then
    status "$name" ok
  else
    local code=$?
    local why
    why=$(grep -v '^\s*$' "$out/$name.log" | tail -n 1 | cut -c 1-160 || true)
    status "$name" "failed: exit status $code${why:+ ($why)}, see $out/$name.log"
    say "$name FAILED with exit status $code; its log is $out/$name.log"
  fi
  say "$name took $(($(date +%s) - begun)) s"
}

# The skip of benchmark $1, saying why ($2).
skip() {
  status "$1" "skipped: $2"
  say "skipping $1: $2"
}

say "building the release preset"
cmake --preset release > "$out/build.log" 2>&1 && cmake --build --preset release -j "$(nproc)" \
  >> "$out/build.log" 2>&1 || { say "the release build failed, see $out/build.log"; exit 1; }
release=build/release
if [ ! -x "$release/bench/sound_bench" ]; then
  say "the benchmarks were not built (Google Benchmark is missing: bash scripts/setup.sh test)"
  exit 1
fi

# The web page's folder, when emscripten is there; a failed build counts as a failed benchmark.
web=ready
if ! command -v emcc > /dev/null; then
  web=skipped
  skip web_page_bench "emscripten is not installed (bash scripts/web.sh installs it)"
elif [ ! -x "${QV_CHROMIUM:-/usr/bin/chromium}" ]; then
  web=skipped
  skip web_page_bench "chromium is not installed (bash scripts/web.sh installs it)"
elif [ ! -d tests/web/node_modules/puppeteer-core ]; then
  web=skipped
  skip web_page_bench \
    "the browser tests' node modules are missing (bash scripts/web.sh installs them)"
else
  say "building the web page's folder"
  if ! bash scripts/web.sh --build-only --no-setup > "$out/web_build.log" 2>&1; then
    web=failed
    status web_page_bench "failed: the web page's folder did not build, see $out/web_build.log"
    say "the web page's folder did not build, see $out/web_build.log"
  fi
fi

gbench_flags=(--benchmark_out_format=json)
measure text_console_bench "$release/bench/text_console_bench" \
  "${gbench_flags[@]}" "--benchmark_out=$out/text_console_bench.json"
measure sound_bench "$release/bench/sound_bench" \
  "${gbench_flags[@]}" "--benchmark_out=$out/sound_bench.json"
# The voice's figures are held by its tests, which record the worst of what they measured.
voice_tests=SquareWaveSynth.EveryNoteOfTheNotationIsAnAliasFreeSquareWaveAtItsLevel
voice_tests+=:SquareWaveSynth.StartingAndStoppingAToneAddsLittleBelowItsPitch
measure voice_tests "$release/tests/square_wave_synth_test" "--gtest_filter=$voice_tests" \
  "--gtest_output=json:$out/voice_tests.json"
measure terminal_idle_bench "$release/bench/terminal_idle_bench" --tsv 10
measure terminal_output_bench "$release/bench/terminal_output_bench" --tsv
measure program_start_bench "$release/bench/program_start_bench" --tsv "$release/program" 20
if ! command -v Xvfb > /dev/null; then
  skip window_bench "Xvfb is not installed (bash scripts/setup.sh test installs it)"
elif ! command -v xdotool > /dev/null; then
  skip window_bench "xdotool is not installed (bash scripts/setup.sh test installs it)"
else
  measure window_bench "$release/bench/window_bench" --tsv 30
fi
if [ "$web" = ready ]; then
  measure web_page_bench node bench/web_page_bench.mjs --tsv 5 10
  if [ -x tests/web/node_modules/.bin/lighthouse ]; then
    measure web_audit_bench node bench/web_audit_bench.mjs --tsv
  else
    skip web_audit_bench \
      "Lighthouse is missing from the browser tests' node modules (bash scripts/setup.sh web installs it)"
  fi
elif [ "$web" = skipped ]; then
  skip web_audit_bench "$(sed 's/^skipped: //' "$out/web_page_bench.status")"
else
  status web_audit_bench "failed: the web page's folder did not build, see $out/web_build.log"
fi

# The benchmarks that failed, by name.
failed=$(grep -l '^failed' "$out"/*.status | xargs -r -n 1 basename | sed 's/\.status$//' |
  tr '\n' ' ' || true)
took=$(($(date +%s) - started_seconds))
printf 'minutes\t%s\n' "$(((took + 30) / 60))" >> "$out/machine.tsv"
python3 bench/report.py "$out" || failed="$failed the report"
say "done in $((took / 60)) min $((took % 60)) s"
if [ -n "$failed" ]; then
  say "failed:" $failed
  exit 1
fi
