#!/usr/bin/env bash
# Installs what is missing, builds the program and its tools, starts the bundled demo
# video site on 127.0.0.1, and opens the main window with a demo link to paste. Without
# a display it runs the same job through vidmora-get and says where the file went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

bin=build/bin
site_log=$(mktemp)
"$bin/vidmora-demo-site" --port 0 --media-dir build/demo-media >"$site_log" 2>&1 &
site_pid=$!
trap 'kill "$site_pid" 2>/dev/null || true; rm -f "$site_log"' EXIT
for _ in $(seq 1 600); do
  grep -q '^http ' "$site_log" && break
  kill -0 "$site_pid" 2>/dev/null || { cat "$site_log"; exit 1; }
  sleep 0.1
done
base=$(awk '/^http /{print $2; exit}' "$site_log")
link="$base/vidmora.com/view_video.php?viewkey=json-basic"
echo "Demo site: $base/  (all its videos are listed there)"
echo "Demo link: $link"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if command -v xclip >/dev/null 2>&1; then
    printf '%s' "$link" | xclip -selection clipboard
    echo "The demo link is on the clipboard: switch to the program and press Add."
  else
    echo "Paste the demo link into the program and press Add."
  fi
  "$bin/vidmora"
else
  out="${XDG_DOWNLOAD_DIR:-$HOME/Videos}/vidmora-demo"
  mkdir -p "$out"
  echo "No display: downloading the demo video with vidmora-get into $out"
  file=$("$bin/vidmora-get" --save-to "$out" --format 1 "$link" | tail -n 1)
  echo "The video went to: $file"
fi
