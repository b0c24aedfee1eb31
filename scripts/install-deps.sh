#!/usr/bin/env bash
# Installs every system package the project needs to build, test and run.
# Idempotent: only packages that are missing are installed. Needs root (or sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format
  # core libraries
  libcurl4-openssl-dev nlohmann-json3-dev libssl-dev openssl libcpp-httplib-dev
  # tests
  libgtest-dev libgmock-dev googletest
  # the Windows halves, cross-compiled and tested under wine
  g++-mingw-w64-x86-64-posix wine64
  # GUI
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qtkeychain-qt6-dev fonts-dejavu-core
  # converter backend and media fixtures
  ffmpeg
  # secret service and proxy used by the tests
  gnome-keyring dbus dbus-x11 libsecret-tools tinyproxy
  # the reference clients of the download benchmarks
  curl aria2
  # checking the installed launcher entry and metadata
  desktop-file-utils appstream
  # running the window without a desktop (demo, screenshots)
  xvfb xauth xclip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
