#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quire need.
# Only missing packages are installed; when nothing is missing it returns at once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  zlib1g-dev libssl-dev libicu-dev libqpdf-dev
  # URL parsing for the link checks
  libcurl4-openssl-dev
  # the rasteriser, linked statically, and what it needs
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev
  libharfbuzz-dev libfreetype-dev
  # built-in font faces and the font files the font tests use
  fonts-inter fonts-dancingscript fonts-dejavu-core fonts-noto-core
  # outside judges used by the tests
  libharfbuzz-bin
  qpdf mupdf-tools poppler-utils openssl
  # peak memory of an outside tool in the benchmarks
  time
  # JSON (the single-instance requests; the tests read qpdf's JSON with it too)
  nlohmann-json3-dev
  # the window and the toolkit: Dear ImGui with its backends, GLFW, Vulkan
  libimgui-dev libstb-dev libglfw3-dev libvulkan-dev libgl-dev
  # the window tests: a virtual display with Mesa's software OpenGL and Vulkan
  xvfb xauth xdotool x11-utils libgl1-mesa-dri mesa-vulkan-drivers
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: missing packages and neither root nor sudo: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
