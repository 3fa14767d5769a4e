#!/usr/bin/env bash
# Start of lmd to its event loop and out again: the whole process, headless, with a script
# of `key Esc`. Target: under 20 ms a run. Usage: bench/startup.sh [path/to/lmd]
# (default: build/release/lmd). Uses hyperfine when installed, else 50 timed runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lmd=${1:-$root/build/release/lmd}
[ -x "$lmd" ] || { echo "startup.sh: no program at $lmd (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive/WORK"
printf 'key Esc\n' >"$work/script"
export LMD_VIDEO=headless LMD_INPUT="$work/script" LMD_DRIVES="C=$work/drive"
cd "$work/drive/WORK"

"$lmd" || { echo "startup.sh: lmd ended with $? instead of 0" >&2; exit 1; }

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 5 --runs 50 -N "$lmd"
else
  runs=50
  total=0
  best=
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$lmd"
    took=$(($(date +%s%N) - start))
    total=$((total + took))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "lmd start to exit, $runs runs: mean $((total / runs / 1000)) us, best $((best / 1000)) us"
fi
