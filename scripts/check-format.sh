#!/usr/bin/env bash
# Fails when any C++ file of the project differs from what clang-format makes of it with the
# project's .clang-format, and names the files. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.h' '*.cpp')
else
  mapfile -t files < <(find src tools tests bench -name '*.h' -o -name '*.cpp' | sort)
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
  sed -nE 's/^([^:]+\.(h|cpp)):[0-9]+:[0-9]+: .*/\1/p' "$report" | sort -u |
    sed 's/^/format: differs from clang-format: /'
  exit 1
fi
echo "format: ${#files[@]} files as clang-format makes them"
