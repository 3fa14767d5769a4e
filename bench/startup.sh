#!/usr/bin/env bash
# Start of lmd to its event loop and out again: the whole process, headless, with a script
# of `key Esc`; the loop runs only once the full start screen is visible. Measured three
# times: in an empty directory (target under 20 ms a run), in one of 500 entries, 450 scenes
# and 48 sub-directories besides \. and \.. (target under 30 ms a run), and in one of
# 20,000 files of which 1,000 are scenes (target under 20 ms a run).
# Usage: bench/startup.sh [path/to/lmd] (default: build/release/lmd). Uses hyperfine when
# installed, else 50 timed runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lmd=${1:-$root/build/release/lmd}
[ -x "$lmd" ] || { echo "startup.sh: no program at $lmd (build it first)" >&2; exit 1; }
lmd=$(cd "$(dirname "$lmd")" && pwd)/$(basename "$lmd")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive/WORK" "$work/drive/FULL"
for i in $(seq -w 1 450); do : >"$work/drive/FULL/SCENE$i.POV"; done
for i in $(seq -w 1 48); do mkdir "$work/drive/FULL/DIR$i"; done
mkdir "$work/drive/BIG"
(cd "$work/drive/BIG" && for i in $(seq -w 0 19999); do
  if ((10#$i % 20)); then : >"F$i.TXT"; else : >"S$i.POV"; fi
done)
printf 'key Esc\n' >"$work/script"
export LMD_VIDEO=headless LMD_INPUT="$work/script" LMD_DRIVES="C=$work/drive"

measure() {
  local label=$1 dir=$2
  cd "$dir"
  "$lmd" || { echo "startup.sh: lmd ended with $? instead of 0" >&2; exit 1; }
  if command -v hyperfine >/dev/null; then
    echo "$label:"
    hyperfine --warmup 5 --runs 50 -N "$lmd"
  else
    local runs=50 total=0 best= start took
    for _ in $(seq "$runs"); do
      start=$(date +%s%N)
      "$lmd"
      took=$(($(date +%s%N) - start))
      total=$((total + took))
      if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    echo "$label, $runs runs: mean $((total / runs / 1000)) us, best $((best / 1000)) us"
  fi
}

measure "lmd start to exit, empty directory" "$work/drive/WORK"
measure "lmd start to exit, 500 entries" "$work/drive/FULL"
measure "lmd start to exit, 20,000 files" "$work/drive/BIG"
