# Sourced by the benchmarks of spread renders: three real separate hosts, each a network
# namespace with its own sshd and home (a tmpfs over /root), pinned to cores of its own, as
# tests/support/namespace_hosts.h makes them. make_namespace_hosts WORK CORES [DELAY_MS] sets
# `namespaces` and `logins` (root@ADDRESS), writes WORK/bin/ssh (which logs in with the key of
# this run) and removes everything, WORK too, when the script exits. With DELAY_MS, each host
# has a second way in, DELAY_MS each way, whose logins are `slow_logins` (needs vde_switch and
# wirefilter: packages vde-switch and vde-wirefilter; this kernel has no netem). Needs root.
# What both benchmarks need, checked before anything is made: root, the adapter ($adapter),
# the scene ($scene), the tools and 3 x $cores cores; `die` is the caller's.
check_bench_needs() {
  local program
  [ "$(id -u)" = 0 ] || die "needs root to make network namespaces"
  [ -x "$adapter" ] || die "no program at $adapter (build it first)"
  [ -f "$scene" ] || die "no $scene (package povray-examples)"
  for program in parallel rsync /usr/sbin/sshd ip taskset; do
    command -v "$program" >/dev/null || die "no $program"
  done
  [ $((3 * cores)) -le "$(nproc)" ] || die "three hosts of $cores cores need $((3 * cores)) cores"
}

make_namespace_hosts() {
  local work=$1 cores=$2 delay_ms=${3:-0} net n m near far slow_near slow_far ns first i d link
  hosts_work=$work
  namespaces=()
  logins=()
  slow_logins=()
  links=()
  delayers=()
  cleanup() {
    set +e
    for ns in "${namespaces[@]}"; do
      for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
      ip netns del "$ns" 2>/dev/null || true
    done
    # The delay's processes, each session by the id its shell wrote.
    for file in "${delayers[@]}"; do
      pid=$(cat "$file" 2>/dev/null)
      [ -n "$pid" ] && kill -- "-$pid" 2>/dev/null
    done
    for ns in "${namespaces[@]}"; do ip link del "lv${ns#lmd}" 2>/dev/null || true; done
    for link in "${links[@]}"; do ip link del "$link" 2>/dev/null || true; done
    rm -rf "$hosts_work"
  }
  trap cleanup EXIT

  ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
  cp "$work/user_key.pub" "$work/authorized_keys"
  cat >"$work/sshd_config" <<CONFIG
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
StrictModes no
UsePAM no
PidFile none
MaxStartups 100
CONFIG
  mkdir -p "$work/bin" /run/sshd
  printf '#!/bin/sh\nexec /usr/bin/ssh -i %s -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR "$@"\n' \
    "$work/user_key" >"$work/bin/ssh"
  chmod 700 "$work/bin/ssh"

  # 198.19.0.0/16 in /30s, eight for each run: one per host, and one per host's delayed way.
  net=$(( ($$ % 2048) * 8 ))
  for i in 0 1 2; do
    ns="lmdb$$h$i"
    namespaces+=("$ns")
    n=$((net + i))
    near="198.19.$((n * 4 / 256 % 256)).$((n * 4 % 256 + 1))"
    far="198.19.$((n * 4 / 256 % 256)).$((n * 4 % 256 + 2))"
    ip netns add "$ns"
    ip link add "lv${ns#lmd}" type veth peer name eth0 netns "$ns"
    ip addr add "$near/30" dev "lv${ns#lmd}"
    ip link set "lv${ns#lmd}" up
    ip netns exec "$ns" ip addr add "$far/30" dev eth0
    ip netns exec "$ns" ip link set eth0 up
    ip netns exec "$ns" ip link set lo up
    # A second way to the host, DELAY_MS each way: a veth to a bridge with a tap that a hub
    # (vde_switch) serves, and wirefilter between the hub and a tap here that has the address.
    if [ "$delay_ms" -gt 0 ]; then
      d="$work/delay$i"
      mkdir -p "$d"
      m=$((net + 4 + i))
      slow_near="198.19.$((m * 4 / 256 % 256)).$((m * 4 % 256 + 1))"
      slow_far="198.19.$((m * 4 / 256 % 256)).$((m * 4 % 256 + 2))"
      ip link add "ld$$h$i" type veth peer name eth1 netns "$ns"
      ip tuntap add dev "ta$$h$i" mode tap
      ip tuntap add dev "tb$$h$i" mode tap
      ip link add "br$$h$i" type bridge
      links+=("ld$$h$i" "ta$$h$i" "tb$$h$i" "br$$h$i")
      ip link set "ld$$h$i" master "br$$h$i"
      ip link set "ta$$h$i" master "br$$h$i"
      for link in "ld$$h$i" "ta$$h$i" "tb$$h$i" "br$$h$i"; do ip link set "$link" up; done
      ip addr add "$slow_near/30" dev "tb$$h$i"
      ip netns exec "$ns" ip addr add "$slow_far/30" dev eth1
      ip netns exec "$ns" ip link set eth1 up
      # Each in a session of its own, its input held open by a sleep (at the end of its input
      # vde_switch ends), so that the whole session ends by its id; at a real-time priority,
      # as a real link needs no CPU of the hosts: the strips keep every core busy, and a
      # forwarder that waits for one delays packets far beyond DELAY_MS.
      delayers+=("$d/switch.pid" "$d/filter.pid")
      setsid -f chrt -f 10 sh -c "echo \$\$ >'$d/switch.pid'; sleep infinity | vde_switch --hub --tap ta$$h$i --sock '$d/switch'" \
        </dev/null >"$d/switch.log" 2>&1
      for _ in $(seq 100); do [ -S "$d/switch/ctl" ] && break; sleep 0.05; done
      setsid -f chrt -f 10 sh -c "echo \$\$ >'$d/filter.pid'; sleep infinity | wirefilter -v '$d/switch:tap://tb$$h$i' -d $delay_ms" \
        </dev/null >"$d/filter.log" 2>&1
      slow_logins+=("root@$slow_far")
    fi
    first=$((i * cores))
    ip netns exec "$ns" taskset -c "$first-$((first + cores - 1))" /bin/sh -c \
      "mount -t tmpfs -o mode=0700 lmdhome /root && exec /usr/sbin/sshd -D -e -f '$work/sshd_config'" \
      2>"$work/sshd$i.log" &
    disown $!
    for _ in $(seq 200); do
      ip netns exec "$ns" ss -ltn | grep -q ':22 ' && break
      sleep 0.05
    done
    logins+=("root@$far")
  done
}
