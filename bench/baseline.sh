#!/usr/bin/env bash
# Builds the program as it was at one commit, once, for the benchmarks that compare this build
# with it: bench/baseline.sh COMMIT DIR [JOBS]. Prints the path of that build's velbrick; when
# it cannot be had (a clone without that commit, a failed build) says why on standard error
# and fails.
set -uo pipefail
commit=$1 dir=$2 jobs=${3:-2}
top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel 2>/dev/null) || {
  echo "not in a git clone, so no build of commit $commit" >&2; exit 1; }
full=$(git -C "$top" rev-parse --verify -q "$commit^{commit}") || {
  echo "the clone's history holds no commit $commit" >&2; exit 1; }
prog=$dir/build/velbrick
if [ -x "$prog" ] && [ "$(cat "$dir/commit" 2>/dev/null)" = "$full" ]; then
  echo "$(cd "$dir/build" && pwd)/velbrick"; exit 0
fi
rm -rf "$dir" && mkdir -p "$dir/src" || exit 1
log=$dir/build.log
echo "Building the program of commit $commit into $dir (once)" >&2
if ! git -C "$top" archive --format=tar "$full" | tar -x -C "$dir/src" ||
   ! cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
   ! cmake --build "$dir/build" -j "$jobs" --target velbrick >>"$log" 2>&1; then
  echo "the build of commit $commit failed (see $log)" >&2; exit 1
fi
echo "$full" >"$dir/commit"
echo "$(cd "$dir/build" && pwd)/velbrick"
