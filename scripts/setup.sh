#!/usr/bin/env bash
# Installs the Debian packages that are missing: those that building and running the programs
# need, and with "test" also those of the tests, fuzzers and benchmarks; with "web" those of the
# web page (its build with emscripten and the compressed copies of its files, its server, and its
# browser tests in chromium), which "test" includes.
# As root it runs apt-get itself; otherwise it prints the one line to run and stops. Then it
# fetches the window's console font (see fetch_font below).
set -euo pipefail

mode="${1:-run}"
packages=(cmake ninja-build g++ pkg-config libncurses-dev libsdl2-dev libx11-dev zlib1g-dev)
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-14-dev
             clang-tidy-14 desktop-file-utils appstream man-db dpkg-dev file lintian
             xvfb xdotool x11-apps openbox xterm rxvt-unicode screen)
fi
if [ "$mode" = test ] || [ "$mode" = web ]; then
  packages+=(emscripten brotli chromium python3 nodejs)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Some node packages bring their own npm; Debian's comes as a package of its own.
if { [ "$mode" = test ] || [ "$mode" = web ]; } && ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Some packages are missing. Run this once, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The window draws with the 8 x 16 code page 437 font of Debian's console-data package (GPL-2).
# That package is not installed: its set-up asks a keyboard question and changes the console.
# Its archive is fetched and the one font file taken out into build/fonts, from where the build
# copies it into the program folder. The tests also read a font in another glyph order, from
# console-setup-linux, the same way. Without the font the programs run in the terminal.
fetch_font() {
  local package="$1" member="$2" target="build/fonts/$3"
  [ -s "$target" ] && return 0
  local work
  work="$(mktemp -d)"
  # A machine whose packages were all there may never have read the package lists: read them
  # once and try again.
  if ! (cd "$work" && apt-get download -qq "$package" >/dev/null 2>&1) && [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq >/dev/null 2>&1 || true
  fi
  if { ls "$work"/"$package"_*.deb >/dev/null 2>&1 ||
       (cd "$work" && apt-get download -qq "$package" >/dev/null 2>&1); } &&
     dpkg-deb -x "$work"/"$package"_*.deb "$work/files" &&
     [ -s "$work/files/$member" ]; then
    mkdir -p build/fonts
    cp "$work/files/$member" "$target"
  else
    echo "Could not fetch $member from the $package package: the window is left out." >&2
  fi
  rm -rf "$work"
}
cd "$(dirname "$0")/.."
fetch_font console-data usr/share/consolefonts/default8x16.psf.gz default8x16.psf.gz
if [ "$mode" = test ]; then
  fetch_font console-setup-linux usr/share/consolefonts/Uni2-VGA16.psf.gz Uni2-VGA16.psf.gz
fi

# The browser tests drive chromium with puppeteer-core, and the benchmarks audit the page with
# Lighthouse, from npm at the versions the lock file names; neither downloads a browser of its
# own. Modules installed before the lock file named one of them are installed anew.
if { [ "$mode" = test ] || [ "$mode" = web ]; } &&
   { [ ! -d tests/web/node_modules/puppeteer-core ] || [ ! -d tests/web/node_modules/lighthouse ]; }; then
  if ! PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tests/web --no-audit --no-fund >/dev/null; then
    echo "Could not install the browser tests' node modules: those tests are skipped." >&2
  fi
fi
