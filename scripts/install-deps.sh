#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quire need.
# Only missing packages are installed; when nothing is missing it returns at once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  zlib1g-dev libssl-dev libicu-dev libqpdf-dev
  # XML: the fiscal viewer reads NF-e, NFC-e and CT-e files
  libpugixml-dev
  # URL parsing for the link checks
  libcurl4-openssl-dev
  # the rasteriser, linked statically, and what it needs
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev
  libharfbuzz-dev libfreetype-dev
  # the installed faces that draw fonts a page does not embed
  libfontconfig-dev
  # GIF pictures, and the PNG and TIFF codecs of the creation library
  libgif-dev libpng-dev libtiff-dev
  # printing through the CUPS spooler, and the private spooler with its PDF queue that the
  # print tests start
  libcups2-dev cups-daemon cups-client printer-driver-cups-pdf
  # the system store of signing identities, and its tools that the store tests fill it with
  libnss3 libnss3-dev libnss3-tools
  # the JavaScript engine that runs document scripts
  libmozjs-102-dev
  # built-in font faces and the font files the font tests use
  fonts-inter fonts-dancingscript fonts-dejavu-core fonts-noto-core
  # the interface's monospaced face and the Chinese and Japanese fallback faces
  fonts-jetbrains-mono fonts-noto-cjk
  # the standard PDF fonts' own faces, which the line editor previews unembedded text in
  fonts-urw-base35
  # outside judges used by the tests
  libharfbuzz-bin
  qpdf mupdf-tools poppler-utils openssl
  # the PDF reader whose XMP metadata reading judges the PDF/A copies (run as /usr/bin/python3)
  python3-pikepdf
  # the office programs, the Word reader, the XML checker and the archive tester that judge the
  # exported documents
  libreoffice-writer-nogui libreoffice-impress-nogui python3-docx libxml2-utils unzip
  # the CJK character maps poppler needs to draw the Japanese pages the font tests compare against
  poppler-data
  # the list of interface texts that the catalogue test checks (xgettext)
  gettext
  # the locale sources the number writer tests compile a comma-decimal locale from
  locales
  # peak memory of an outside tool in the benchmarks
  time
  # the order in which the window first runs its functions, for the release link
  # (bench/record_code_order.py)
  gdb
  # JSON (the single-instance requests; the tests read qpdf's JSON with it too)
  nlohmann-json3-dev
  # the window and the toolkit: Dear ImGui with its backends, GLFW, Vulkan
  libimgui-dev libstb-dev libglfw3-dev libvulkan-dev libgl-dev
  # the desktop's animation and colour-scheme settings (GSettings)
  libglib2.0-dev
  # the window tests: a virtual display with Mesa's software OpenGL and Vulkan, and the
  # window's own pixels read back from the X server (xwd)
  xvfb xauth xdotool x11-utils x11-apps libgl1-mesa-dri mesa-vulkan-drivers
  # the control channel's client script and the test that drives the window through it
  python3
  # the file picker where no desktop portal answers
  zenity
  # the check of the installed launcher entry
  desktop-file-utils
  # text recognition (Tesseract's C API, its English and Portuguese data, and its command
  # as the tests' outside judge)
  libtesseract-dev
  tesseract-ocr
  tesseract-ocr-eng
  tesseract-ocr-por
  tesseract-ocr-osd
  # the window test reads a copied picture back from the clipboard
  xclip
)

# npm fetches the icon drawings; machines that carry their own Node.js keep it.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(npm)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

# The interface's icon drawings: the Lucide static package, fetched once into a cache
# folder outside the repository and checked against the registry's integrity digest.
# The build reads the SVG files (and ships the ISC licence) from there.
fetch_icons() {
  local version=1.62.0
  local integrity='sha512-WBZA/m2PvkFpMGHDtsBck5P2A9G4ehLlYu4GwwICcmEm1BvYVgj00lCDxKRWLlbMlOibLaiwdQ88G5pHkSWgwA=='
  local cache="${FOLIUM_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quire-deps}"
  local dest="$cache/lucide-static-$version"
  if [ -f "$dest/.complete" ]; then
    return 0
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "install-deps: npm is needed to fetch lucide-static@$version" >&2
    return 1
  fi
  echo "install-deps: fetching lucide-static@$version"
  local tmp
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent --ignore-scripts "lucide-static@$version" >/dev/null)
  local tarball="$tmp/lucide-static-$version.tgz"
  local actual
  actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
  if [ "$actual" != "$integrity" ]; then
    echo "install-deps: lucide-static-$version.tgz does not match its integrity digest" >&2
    rm -rf "$tmp"
    return 1
  fi
  rm -rf "$dest.partial"
  mkdir -p "$dest.partial"
  tar -xzf "$tarball" -C "$dest.partial" --strip-components=1 package/icons package/LICENSE package/package.json
  touch "$dest.partial/.complete"
  rm -rf "$dest"
  mv "$dest.partial" "$dest"
  rm -rf "$tmp"
}

if [ ${#missing[@]} -eq 0 ]; then
  fetch_icons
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
fetch_icons
