#!/usr/bin/env bash
# Spread renders over three real separate hosts against a plain render on one of them:
# each host a network namespace with its own sshd and home (a tmpfs over /root), pinned
# to cores of its own (5 each by default), as tests/support/namespace_hosts.h makes them. Prints:
#   - chess2.pov at WxH (default 1280x960): the plain render on CORES cores;
#   - three plain renders at once, one on each host's cores: the floor the machine allows
#     (a third of their time), measured in the same run;
#   - the spread render over the three hosts as a ratio to that floor: the first render of
#     the scene (no row-cost profile yet: shrinking strips; target at most 1.4) and the
#     second, cut by the profile the first left (target at most 1.25);
#   - the same two with 20 ms each way between this machine and the hosts (vde_switch and
#     wirefilter, when installed: packages vde-switch and vde-wirefilter; this kernel has no
#     netem), and what that costs against the direct link (target at most 0.5 s);
#   - what a strip adds over ssh beyond a strip here (marginal, target at most 0.3 s), and
#     what a render over ssh pays once (the connection, sending the scene, the removal);
#   - a 320x240 render with LMD_RENDER_HOSTS set (rendered here: target at most 1.1 x plain).
# Each figure is the best of RUNS runs; `uptime` is printed at the start and the end, as the
# ratios to the floor, not the seconds, are what compare across loads. Needs root
# (namespaces), povray, parallel, rsync, openssh-server, povray-examples.
# Usage: bench/spread_hosts.sh [path/to/adapter/povray] [WxH] [RUNS] [CORES]
set -euo pipefail
calc() { awk "BEGIN { print $* }"; }
die() { echo "spread_hosts.sh: $*" >&2; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)
adapter=${1:-$root/build/release/adapter/povray}
size=${2:-1280x960}
runs=${3:-2}
cores=${4:-5}
scene=/usr/share/povray-3.7/scenes/advanced/chess2.pov
# shellcheck source=bench/namespace_hosts.sh
. "$root/bench/namespace_hosts.sh"
check_bench_needs
adapter=$(cd "$(dirname "$adapter")" && pwd)/$(basename "$adapter")

work=$(mktemp -d /tmp/lmd-bench-XXXXXX)
delay_ms=0
if command -v vde_switch >/dev/null && command -v wirefilter >/dev/null; then
  delay_ms=20
else
  echo "no vde_switch and wirefilter (packages vde-switch, vde-wirefilter): no delayed figures"
fi
make_namespace_hosts "$work" "$cores" "$delay_ms"
echo "load at the start: $(uptime)"
# The plain render runs in the first host's namespace on its cores, as the hosts do.
plain_ns=${namespaces[0]}
plain_cores="0-$((cores - 1))"

cd "$work"
cp "$scene" CHESS.POV
export LMD_POVRAY=/usr/bin/povray PATH="$work/bin:$PATH"
# The adapter's cost records of this run stay in it, not in the user's cache.
export XDG_CACHE_HOME="$work/cache"
width=${size%x*}
height=${size#*x}

# Best wall time of RUNS runs of the adapter on OPTIONS, with the environment given.
best() {
  local options=$1 best_time="" start took
  shift
  printf '%s' "$options" >LMD.CFG
  for _ in $(seq "$runs"); do
    rm -f CHESS.TGA
    [ -z "${before_each:-}" ] || "$before_each"
    start=$(date +%s.%N)
    env "$@" "$adapter" lmd.cfg 2>run.txt || { tail run.txt >&2; die "a render failed"; }
    took=$(calc "$(date +%s.%N) - $start")
    [ -f CHESS.TGA ] || die "no picture: $(tail -3 run.txt)"
    if [ -z "$best_time" ] || [ "$(calc "$took < $best_time")" = 1 ]; then best_time=$took; fi
  done
  echo "$best_time"
}
hosts=$(IFS=,; echo "${logins[*]}")
options=" +iCHESS.POV +oCHESS.TGA +w$width +h$height -a +q9 +ft -v -d -c -p"
plain=$(best "$options" ip netns exec "$plain_ns" taskset -c "$plain_cores" env)
printf 'chess2.pov %s: plain on %d cores %.2f s\n' "$size" "$cores" "$plain"

# What the machine gives at best: three plain renders at once, one on each host's cores
# in its namespace, as the strips run. Cores that share caches and memory slow each other,
# so a third of this time, not a third of the plain render, is the floor of a spread.
together() {
  local best_time="" start took i
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    for i in 0 1 2; do
      ip netns exec "${namespaces[$i]}" taskset -c "$((i * cores))-$((i * cores + cores - 1))" \
        /usr/bin/povray $options "+oCHESS$i.TGA" 2>/dev/null &
    done
    wait
    took=$(calc "$(date +%s.%N) - $start")
    if [ -z "$best_time" ] || [ "$(calc "$took < $best_time")" = 1 ]; then best_time=$took; fi
  done
  rm -f CHESS0.TGA CHESS1.TGA CHESS2.TGA
  echo "$best_time"
}
three=$(together)
floor=$(calc "$three / 3")
printf 'three plain renders at once, one a host: %.2f s; the floor of a spread is a third: %.2f s (%.2f of plain)\n' \
  "$three" "$floor" "$(calc "$floor / $plain")"

# Spread renders, forced: with the plain render recorded, auto would weigh it against this
# machine's own cores, not the one host's the plain render ran on. The first render of the
# scene starts from an empty cache each run; the second has the profile a first one left.
empty_cache() { rm -rf "$work/cache"; }
spread_pair() {
  local list=$1 first second
  first=$(before_each=empty_cache best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS="$list")
  second=$(best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS="$list")
  grep -q 'cut by what its rows cost' run.txt || die "the second render had no profile: $(tail -3 run.txt)"
  echo "$first $second"
}
read -r first second <<<"$(spread_pair "$hosts")"
printf 'spread over 3 hosts, first render:  %.2f s = %.2f of plain = FLOOR RATIO %.2f (target at most 1.4)\n' \
  "$first" "$(calc "$first / $plain")" "$(calc "$first / $floor")"
printf 'spread over 3 hosts, second render: %.2f s = %.2f of plain = FLOOR RATIO %.2f (target at most 1.25)\n' \
  "$second" "$(calc "$second / $plain")" "$(calc "$second / $floor")"
grep -h 'strips' run.txt >&2 || true

if [ "$delay_ms" -gt 0 ]; then
  slow_hosts=$(IFS=,; echo "${slow_logins[*]}")
  connect() {
    local start
    start=$(date +%s.%N)
    "$work/bin/ssh" -o BatchMode=yes "$1" true
    calc "$(date +%s.%N) - $start"
  }
  printf 'a new ssh connection and one command: %.3f s direct, %.3f s with %d ms each way\n' \
    "$(connect "${logins[0]}")" "$(connect "${slow_logins[0]}")" "$delay_ms"
  # What a strip's way back carries: a few MB.
  fetch() {
    local start
    start=$(date +%s.%N)
    "$work/bin/ssh" -o BatchMode=yes "$1" head -c 4000000 /dev/zero >/dev/null
    calc "$(date +%s.%N) - $start"
  }
  printf '4 MB over a new ssh connection: %.3f s direct, %.3f s with %d ms each way\n' \
    "$(fetch "${logins[0]}")" "$(fetch "${slow_logins[0]}")" "$delay_ms"
  read -r slow_first slow_second <<<"$(spread_pair "$slow_hosts")"
  printf 'with %d ms each way, first render:  %.2f s = FLOOR RATIO %.2f, %+.2f s against the direct link (target at most +0.5)\n' \
    "$delay_ms" "$slow_first" "$(calc "$slow_first / $floor")" "$(calc "$slow_first - $first")"
  printf 'with %d ms each way, second render: %.2f s = FLOOR RATIO %.2f, %+.2f s against the direct link (target at most +0.5)\n' \
    "$delay_ms" "$slow_second" "$(calc "$slow_second / $floor")" "$(calc "$slow_second - $second")"
fi

# What a strip adds over ssh, and what a render pays once: on one host with one job slot a
# picture of 2 rows is 1 strip and one of 3 rows 2 strips, the same renders run here (':')
# too. ssh's extra time is fixed + strips x marginal; two strip counts give both.
# These renders take about half a second: best of 5 x RUNS, as their difference is small.
# Each from an empty cache: a profile would make either one strip.
extra() {
  local rows=$1 here far runs=$((5 * runs)) before_each=empty_cache
  local options=" +iCHESS.POV +oCHESS.TGA +w64 +h$rows -a +q9 +ft -v -d -c -p"
  here=$(best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS=":")
  grep -q "in $2 strips" run.txt || die "64x$rows is not $2 strips here: $(tail -3 run.txt)"
  far=$(best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS="${logins[1]}")
  grep -q "in $2 strips" run.txt || die "64x$rows is not $2 strips over ssh: $(tail -3 run.txt)"
  calc "$far - $here"
}
one=$(extra 2 1)
two=$(extra 3 2)
printf 'a strip over ssh adds %.2f s (marginal); a render over ssh pays %.2f s once (ssh beyond here: %.2f s for 1 strip, %.2f s for 2)\n' \
  "$(calc "$two - $one")" "$(calc "2 * $one - $two")" "$one" "$two"

small=" +iCHESS.POV +oCHESS.TGA +w320 +h240 -a +q9 +ft -v -d -c -p"
small_plain=$(best "$small")
small_set=$(best "$small" LMD_RENDER_HOSTS="$hosts")
printf '320x240 with LMD_RENDER_HOSTS set: %.2f s against %.2f s plain: %.2f x\n' \
  "$small_set" "$small_plain" "$(calc "$small_set / $small_plain")"
echo "load at the end: $(uptime)"
