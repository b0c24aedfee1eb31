#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is as clang-format makes it, builds
# everything with warnings as errors, and runs every test: once in a normal build, the
# Windows halves of the core cross-compiled and their tests run under wine, the core tests
# once more under AddressSanitizer with UndefinedBehaviorSanitizer, the core and window
# tests once under ThreadSanitizer, then every fuzz target for a short fixed time. After
# the normal build it installs the result (into a prefix and as a Debian package) and
# downloads the demo video with the installed command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== formatting"
bash scripts/check-format.sh

echo "== build (release with debug info)"
cmake -S . -B build -G Ninja -DVIDMORA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== installing: cmake --install, the Debian package, the installed tool"
bash scripts/package-test.sh build

bash scripts/windows-tests.sh

echo "== build (address and undefined-behaviour sanitizers, core only)"
cmake -S . -B build-asan -G Ninja -DVIDMORA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVIDMORA_SANITIZE=address,undefined -DVIDMORA_BUILD_GUI=OFF -DVIDMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -L core

echo "== build (thread sanitizer, core and windows)"
cmake -S . -B build-tsan -G Ninja -DVIDMORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIDMORA_SANITIZE=thread -DVIDMORA_BUILD_GUI=ON -DVIDMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs"
echo "== tests under the thread sanitizer"
# Debian's Qt, glib and libsecret are not instrumented; tests/tsan.supp ignores only the
# libc calls made from inside them, never an access by our own code.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L 'core|gui'

echo "== fuzzing every reader of outside input"
bash scripts/fuzz.sh 20
