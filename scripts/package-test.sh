#!/usr/bin/env bash
# Installs a built tree the two ways a user would get it and tries the result:
# `cmake --install` into a scratch prefix, and the Debian package that CPack makes,
# unpacked into a scratch root. Checks the launcher entry and the AppStream metadata with
# their validators, then downloads and converts the demo video with the installed
# vidmora-get, which must find the installed converter front beside itself.
# Usage: scripts/package-test.sh [BUILD_DIR]   (default: build, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
app_id=com.quorvane.vidmora

scratch=$(mktemp -d)
site_pid=""
cleanup() {
  if [ -n "$site_pid" ]; then kill "$site_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "package: $*" >&2; exit 1; }

check_layout() { # ROOT PREFIX
  local usr=$1$2
  for f in bin/vidmora bin/vidmora-get bin/zentrac; do
    [ -x "$usr/$f" ] || fail "$f is not installed under $1"
  done
  for f in "share/applications/$app_id.desktop" "share/icons/hicolor/scalable/apps/$app_id.svg" \
    "share/metainfo/$app_id.metainfo.xml"; do
    [ -s "$usr/$f" ] || fail "$f is not installed under $1"
  done
  desktop-file-validate "$usr/share/applications/$app_id.desktop"
  appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "AppStream metadata do not validate"
}

echo "== cmake --install into a scratch prefix"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_layout "$scratch/prefix" ""

echo "== Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/vidmora_*.deb | head -n 1)
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\):/  \1:/p'
dpkg-deb -x "$deb" "$scratch/root"
check_layout "$scratch/root" /usr
echo "  $(basename "$deb"): layout, launcher entry and metadata valid"

echo "== the installed vidmora-get against the demo site"
site_log="$scratch/site.log"
"$build/bin/vidmora-demo-site" --port 0 --media-dir "$build/demo-media" >"$site_log" 2>&1 &
site_pid=$!
for _ in $(seq 1 600); do
  grep -q '^http ' "$site_log" && break
  kill -0 "$site_pid" 2>/dev/null || { cat "$site_log"; fail "the demo site did not start"; }
  sleep 0.1
done
base=$(awk '/^http /{print $2; exit}' "$site_log")
[ -n "$base" ] || fail "the demo site gave no address"
mkdir -p "$scratch/videos"
# Format 1 (AVI) runs the installed converter front, which the tool finds beside itself.
file=$(env -i HOME="$scratch" PATH=/usr/bin:/bin "$scratch/root/usr/bin/vidmora-get" \
  --save-to "$scratch/videos" --format 1 "$base/vidmora.com/view_video.php?viewkey=json-basic" |
  tail -n 1)
[ -s "$file" ] || fail "the installed vidmora-get left no file (said: $file)"
case "$file" in *.avi) ;; *) fail "expected a converted .avi, got $file" ;; esac
echo "  installed vidmora-get saved $(basename "$file") ($(stat -c %s "$file") bytes)"
echo "package: all checks passed"
