#!/usr/bin/env bash
# Installs what is missing, checks formatting and layering, builds everything (benchmarks
# included) and runs every test, with loopback as the tests' only network wherever a network
# namespace can be made (scripts/loopback_only.sh says so when it cannot). `./test.sh --sanitize`
# does the same in build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer; any
# finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --sanitize ]; then
    shift
    export ZN_BUILD_DIR=build-sanitize ZN_CMAKE_ARGS=-DZN_SANITIZE=ON
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$PWD/tests/asan.supp"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
build=${ZN_BUILD_DIR:-build}
scripts/deps.sh
scripts/check_format.sh
scripts/build.sh
scripts/check_layering.sh "$build/layering.txt"
# Only the tests go without the network: installing packages above may need it.
scripts=$PWD/scripts
cd "$build"
"$scripts/loopback_only.sh" ctest --output-on-failure -j2 "$@"
