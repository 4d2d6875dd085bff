#!/usr/bin/env bash
# Builds Mirovan, installs it into a folder the user can write (the program folder is the
# data root: company folders, settings and templates live beside the program) and starts it.
#   MIROVAN_HOME  where to install (default ~/Mirovan)
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
# Its own build folder: the test build (build/) links the libraries as shared ones, the program
# installed here is self-contained.
build=${MIROVAN_BUILD_DIR:-build-program}
home=${MIROVAN_HOME:-$HOME/Mirovan}
# Only what is installed is built (no tests, no benchmarks); line tables are enough debug
# information for a backtrace and keep the build small.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROVAN_SHARED_LIBS=OFF \
      -DMIROVAN_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
mkdir -p "$home"
# Program files and templates are refreshed; company data and settings already there are kept.
for f in "$build"/bin/*; do
  name=$(basename "$f")
  case "$name" in
    bench_*|mvtemplates) continue;;
    Dat000K)  # shipped row and rate files are refreshed; the common tables are kept
      mkdir -p "$home/$name"
      for g in "$f"/*; do
        case "$g" in *.txt) cp "$g" "$home/$name/";; *.db) [ -e "$home/$name/$(basename "$g")" ] || cp "$g" "$home/$name/";; esac
      done;;
    Dat*) [ -e "$home/$name" ] || cp -r "$f" "$home/";;
    *.cfg|*.ini) [ -e "$home/$name" ] || cp -r "$f" "$home/";;
    *) rm -rf "$home/$name.new"; cp -r "$f" "$home/$name.new"; rm -rf "$home/$name"; mv "$home/$name.new" "$home/$name";;
  esac
done
cd "$home"
exec ./Mirovan "$@"
