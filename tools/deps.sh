#!/bin/sh
# Installs the Debian packages a group of work needs: "build" to build the
# reader and its companions (the pictures draw with libansilove and zip with
# libzip), "test" to build and run every test, "fuzz" for the fuzzers, "web"
# to build the web edition (emscripten, whose JavaScript tools need
# node-acorn, and node with npm for the emulator's package), "browser" for
# the browser the web edition's tests and figures run in.
# As root the missing ones are installed with apt-get; otherwise they are named.
set -eu
build="cmake g++ make libansilove-dev libzip-dev"
test="$build libgtest-dev libvterm-dev ncurses-term aspell aspell-en libpng-dev"
fuzz="$build clang"
web="$build emscripten node-acorn"
browser="chromium fonts-dejavu-core"

ensure() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    apt-get install -y -q ${APT_OPTIONS:-} $missing >/dev/null 2>&1 ||
      { apt-get update -q >/dev/null && apt-get install -y -q ${APT_OPTIONS:-} $missing >/dev/null; }
  else
    echo "missing Debian packages:$missing" >&2
    echo "install them with: sudo apt-get install$missing" >&2
    exit 1
  fi
}

# node and npm may come from elsewhere than Debian (a newer node brings its
# own npm); Debian's packages are installed only when the commands are missing.
ensure_node() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && return 0
  ensure nodejs npm
}

case "${1:-build}" in
  build) ensure $build ;;
  test) ensure $test ;;
  web)
    ensure_node
    # The browser's and the compiler's recommendations (a desktop's worth) are not needed.
    APT_OPTIONS=--no-install-recommends ensure $web ;;
  browser)
    # Without a browser the browser tests say why and are skipped, so a
    # machine that cannot have one (no package for it, no root) goes on.
    if ! (APT_OPTIONS=--no-install-recommends ensure $browser); then
      echo "no browser could be installed: the web edition's browser tests will be skipped" >&2
    fi ;;
  fuzz)
    ensure $fuzz
    # libFuzzer comes with the clang runtime of clang's own version.
    version=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    ensure "libclang-rt-$version-dev" ;;
  *) echo "usage: $0 build|test|fuzz|web|browser" >&2; exit 2 ;;
esac
