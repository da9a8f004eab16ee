#!/bin/sh
# CPU used by the zig-zag game at 60 fps in a window under Xvfb, side by side with Debian's
# neverball run the same way: CPU seconds per 10 s of running and peak memory of each.
#
#   bench/zigzag/windowed_cpu.sh [build-dir]      (default build/release)
#
# Needs Xvfb and GNU time; installs neverball with apt-get when it is missing.
set -eu
build=${1:-build/release}
seconds=10
display=:${ZIGZAG_BENCH_DISPLAY:-57}
out=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$out"' EXIT

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
[ -x /usr/bin/time ] || as_root apt-get install -y time
command -v bc >/dev/null || as_root apt-get install -y bc
if ! command -v neverball >/dev/null && [ ! -x /usr/games/neverball ]; then
  as_root apt-get install -y neverball
fi
neverball=$(command -v neverball || echo /usr/games/neverball)

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY="$display" SDL_AUDIODRIVER=dummy

measure() {  # name, command...
  name=$1
  shift
  /usr/bin/time -f "%U %S %M" -o "$out/$name.time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$out/$name.time" >"$out/$name.last"  # after a line on a non-zero exit status
  read -r user sys rss <"$out/$name.last"
  cpu=$(echo "$user + $sys" | bc)
  printf '%-10s cpu_seconds_per_%ss=%s peak_rss_MiB=%s\n' "$name" "$seconds" "$cpu" \
    "$(echo "scale=1; $rss / 1024" | bc)"
}

measure zigzag "$build/app/playbox" --scene VodUdid --autoplay --data-dir "$out/data" \
  --seconds "$seconds"
# neverball has no run limit of its own: it is stopped after the same time.
measure neverball timeout -s INT "$seconds" "$neverball"
