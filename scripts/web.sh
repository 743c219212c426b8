#!/usr/bin/env bash
# Builds the web page's folder build/web (the page, both programs in WebAssembly, the tune files
# and the font, and compressed copies of the larger files) and serves it on
# http://127.0.0.1:8000/ with the page's own server (scripts/web_server.py), which sends those
# copies to browsers that take them.
#   --build-only  builds the folder and stops (for CI)
#   --no-setup    leaves out the package check (the tests have done it)
#   --port PORT   serves on PORT instead (0: a free one that the system picks)
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=no
setup=yes
port=8000
usage() {
  echo "usage: bash scripts/web.sh [--build-only] [--no-setup] [--port PORT]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=yes ;;
    --no-setup) setup=no ;;
    --port) [ $# -ge 2 ] || usage; port=$2; shift ;;
    *) usage ;;
  esac
  shift
done

[ "$setup" = yes ] && bash scripts/setup.sh web
# emscripten's JavaScript optimiser loads its modules from Debian's node folder, which a newer
# node first on PATH does not search.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
cmake --preset web >/dev/null
cmake --build --preset web -j 8

[ "$build_only" = yes ] && exit 0
echo "Ctrl+C stops the server."
exec python3 scripts/web_server.py --port "$port" build/web
