#!/bin/bash
# CPU used by a program that waits for input: started with no input script, left to
# settle, then its user + system time (all threads, from /proc/PID/stat) over a
# measuring span, once in a window on an Xvfb server of its own and once headless on
# real time. The program is lmd_demo or lmd; the goal is under 1% of one core.
#   bench/idle_cpu.sh PROGRAM [SECONDS]
set -eu
program=${1:?usage: bench/idle_cpu.sh PROGRAM [SECONDS]}
seconds=${2:-10}
settle_seconds=2
source "$(dirname "$0")/xvfb.sh"

pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  stop_xvfb
}
trap cleanup EXIT

# utime + stime in clock ticks: fields 14 and 15, counted after the ')' of the name.
cpu_ticks() {
  local line fields
  read -r line < "/proc/$1/stat"
  read -r -a fields <<< "${line##*) }"
  echo $(( fields[11] + fields[12] ))
}

measure() {
  local label=$1
  shift
  env -u LMD_INPUT "$@" "$program" >/dev/null 2>&1 &
  pid=$!
  sleep "$settle_seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$label: $program ended before it was measured" >&2
    pid=
    return 1
  fi
  local before after start end
  before=$(cpu_ticks "$pid")
  start=$EPOCHREALTIME
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  end=$EPOCHREALTIME
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v label="$label" -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" \
      -v span="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
      'BEGIN { printf "%-9s %.2f%% of one core over %.1f s\n", label ":", 100 * ticks / hz / span, span }'
}

start_xvfb
measure window DISPLAY="$XVFB_DISPLAY" LMD_VIDEO=window
stop_xvfb
measure headless LMD_VIDEO=headless
