#!/bin/sh
# Installs the Debian packages a group of work needs: "build" to build the
# reader, "test" to build and run every test, "fuzz" for the fuzzers.
# As root the missing ones are installed with apt-get; otherwise they are named.
set -eu
build="cmake g++ make"
test="$build libgtest-dev libvterm-dev ncurses-term aspell aspell-en"
fuzz="$build clang libclang-rt-14-dev"
case "${1:-build}" in
  build) want=$build ;;
  test) want=$test ;;
  fuzz) want=$fuzz ;;
  *) echo "usage: $0 build|test|fuzz" >&2; exit 2 ;;
esac
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q $missing >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q $missing >/dev/null; }
else
  echo "missing Debian packages:$missing" >&2
  echo "install them with: sudo apt-get install$missing" >&2
  exit 1
fi
