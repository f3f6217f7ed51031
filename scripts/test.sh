#!/usr/bin/env bash
# Builds and runs every test. With --sanitize: the same tests in the sanitizer build
# (clang, ASan and UBSan: scripts/fuzz.sh without its fuzzing).
# DTM_JOBS=N limits the parallel jobs of the build and of the tests (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  exec bash "$root/scripts/fuzz.sh" 0
fi
dir="$root/build"
bash "$root/scripts/build.sh" "$dir"
cd "$dir"
ctest --output-on-failure -j "${DTM_JOBS:-$(nproc)}"
