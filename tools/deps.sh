#!/bin/sh
# Installs the Debian packages a group of work needs: "build" to build the
# reader, "test" to build and run every test, "fuzz" for the fuzzers.
# As root the missing ones are installed with apt-get; otherwise they are named.
set -eu
build="cmake g++ make"
test="$build libgtest-dev libvterm-dev ncurses-term aspell aspell-en"
fuzz="$build clang"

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
    apt-get install -y -q $missing >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q $missing >/dev/null; }
  else
    echo "missing Debian packages:$missing" >&2
    echo "install them with: sudo apt-get install$missing" >&2
    exit 1
  fi
}

case "${1:-build}" in
  build) ensure $build ;;
  test) ensure $test ;;
  fuzz)
    ensure $fuzz
    # libFuzzer comes with the clang runtime of clang's own version.
    version=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    ensure "libclang-rt-$version-dev" ;;
  *) echo "usage: $0 build|test|fuzz" >&2; exit 2 ;;
esac
