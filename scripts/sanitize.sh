#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs
# every test under them, leak detection on. Arguments go to ctest (e.g. -R test_mfc).
# JOBS and TEST_JOBS set the build's and the test run's parallelism (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
jobs=${JOBS:-$(nproc)}
test_jobs=${TEST_JOBS:-$(nproc)}

start=$(date +%s)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMOT_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
built=$(date +%s)

supp="$PWD/scripts/sanitize"
# A fault stops the test that meets it (the test fails); leaks are reported when a test ends.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir build-sanitize --output-on-failure -j"$test_jobs" "$@" || status=$?
end=$(date +%s)
echo "Sanitizer build: $((built - start)) s; tests: $((end - built)) s"
exit $status
