#!/usr/bin/env bash
# Cross-compiles the Windows halves of the core with mingw-w64, together with the tests
# that need neither the network nor POSIX tools, and runs them under wine, headless.
# Prints "windows: N passed, M failed" and fails when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-windows}
wine=/usr/lib/wine/wine64

echo "== build (windows, mingw-w64)"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S tests/windows-build -B "$build" -G Ninja -DVIDMORA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

echo "== tests under wine"
# A prefix of its own inside the build folder (set up on the first run), no display and
# no wine chatter.
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
log="$build/windows-tests.log"
status=0
"$wine" "$build/bin/vidmora_windows_tests.exe" --gtest_brief=1 >"$log" 2>&1 || status=$?
/usr/lib/wine/wineserver -w 2>/dev/null || true
cat "$log"

passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log")
echo "windows: ${passed:-0} passed, ${failed:-0} failed"
if [ "$status" -ne 0 ] || [ -z "$passed" ]; then
  exit 1
fi
