# Sourced by the benchmarks of spread renders: three real separate hosts, each a network
# namespace with its own sshd and home (a tmpfs over /root), pinned to cores of its own, as
# tests/support/namespace_hosts.h makes them. make_namespace_hosts WORK CORES sets
# `namespaces` and `logins` (root@ADDRESS), writes WORK/bin/ssh (which logs in with the key of
# this run) and removes everything, WORK too, when the script exits. Needs root.
make_namespace_hosts() {
  local work=$1 cores=$2 net n near far ns first i
  hosts_work=$work
  namespaces=()
  logins=()
  cleanup() {
    for ns in "${namespaces[@]}"; do
      for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
      ip netns del "$ns" 2>/dev/null || true
    done
    for ns in "${namespaces[@]}"; do ip link del "lv${ns#lmd}" 2>/dev/null || true; done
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

  # 198.19.0.0/16 in /30s, one per host of this run.
  net=$(( ($$ % 4096) * 4 ))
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
