# shellcheck shell=bash disable=SC2034  # XVFB_DISPLAY is for the scripts that source this
# Sourced by the benchmark scripts: an Xvfb server of their own on a free display.
# start_xvfb sets XVFB_DISPLAY (":N") and XVFB_PID; stop_xvfb ends it.

start_xvfb() {
  local number_file
  number_file=$(mktemp)
  local fd
  exec {fd}>"$number_file"
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  exec {fd}>&-
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.05
  done
  if [ ! -s "$number_file" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$number_file"
    return 1
  fi
  XVFB_DISPLAY=":$(head -n1 "$number_file")"
  rm -f "$number_file"
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
