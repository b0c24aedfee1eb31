#!/usr/bin/env bash
# Installs what is missing, builds the program and its tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
echo "Built: build/bin/"
