#!/usr/bin/env bash
# Soak benchmark (not a CI test): does memory stay flat over a long run?
#  1. zemtar-headless runs the firmware for 500000 frames with a key press every 50 frames,
#     a snapshot and a tape loaded every 10000 frames and a screenshot every 50000 frames.
#  2. The window under Xvfb for 10 minutes with xdotool key storms.
# Each passes when its peak RSS (from /usr/bin/time -v) stays within 10% of the RSS of the
# same workload cut short after its first 1000 frames (the headless run) or 20 seconds,
# 1000 frames at 50 Hz (the window).
# Usage: scripts/soak.sh [--headless-only|--gui-only]   (env: BUILD=build/release,
#        FRAMES=500000, GUI_SECONDS=600)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build/release}
frames=${FRAMES:-500000}
gui_seconds=${GUI_SECONDS:-600}
what=${1:-all}
bin=$root/$build/bin
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"

need=()
[ -x /usr/bin/time ] || need+=(time)
if [ "$what" != --headless-only ]; then
  command -v Xvfb >/dev/null || need+=(xvfb)
  command -v xdotool >/dev/null || need+=(xdotool)
fi
if ((${#need[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi

if [ ! -x "$bin/zemtar-headless" ] || [ ! -f "$bin/bios.dat" ] || [ ! -f "$bin/demo.lvt" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target zemtar-headless zemtar bios demo_tapes
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-soak-XXXXXX")
echo "soak: files in $out"

# Peak RSS in KiB from a /usr/bin/time -v report.
peak_kib() { sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"; }
elapsed() { sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }
verdict() { # name base_kib peak_kib
  local limit=$(($2 * 110 / 100))
  local growth
  growth=$(awk -v b="$2" -v p="$3" 'BEGIN { printf "%+.1f", (p - b) * 100 / b }')
  if [ "$3" -le "$limit" ]; then
    echo "$1: PASS: peak RSS $3 KiB, after the first 1000 frames $2 KiB ($growth%, limit +10%)"
  else
    echo "$1: FAIL: peak RSS $3 KiB, after the first 1000 frames $2 KiB ($growth%, limit +10%)"
    status=1
  fi
}
status=0

# A snapshot of the firmware as it runs: its own memory, latches and registers.
make_snapshot() {
  "$bin/zemtar-headless" --frames 200 --dump-ram "$out/ram.bin" --dump-vram "$out/vram.bin" \
    --dump-state "$out/state.json"
  local json
  json=$(cat "$out/state.json")
  field() { sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p" <<<"$json"; }
  byte() { printf "\\$(printf '%03o' "$1")"; }
  {
    printf 'LVOV/DUMP'
    head -c 8 /dev/zero
    cat "$out/ram.bin" "$out/vram.bin"
    for p in $(sed -n 's/.*"ports":\[\([^]]*\)\].*/\1/p' <<<"$json" | tr , ' '); do byte "$p"; done
    for r in B C D E H L A F; do byte "$(field "$r")"; done
    local sp pc
    sp=$(field SP)
    pc=$(field PC)
    byte $((sp & 255))
    byte $((sp >> 8))
    byte $((pc & 255))
    byte $((pc >> 8))
  } >"$out/monitor.sav"
  [ "$(stat -c %s "$out/monitor.sav")" -eq 82205 ] || {
    echo "soak: the snapshot came out $(stat -c %s "$out/monitor.sav") bytes" >&2
    exit 1
  }
}

headless_soak() {
  make_snapshot
  cp "$bin/demo.lvt" "$out/demo.lvt"
  # Typing at the monitor and playing the demo: HELP, CLS, D C000, arrows, Space, Enter.
  local keys=(72 69 76 80 13 67 76 83 13 68 32 67 48 48 48 13 37 38 39 40 32 37 40 32 13)
  local full=() base=() f=0 k=0 shot=0
  while [ $f -lt "$frames" ]; do
    local late=$((f >= 1000))
    case $((f % 10000)) in
      300)
        full+=(--load "$out/monitor.sav")
        ((late)) && base+=(--dump-ram /dev/null) || base+=(--load "$out/monitor.sav")
        ;;
      900)
        full+=(--load "$out/demo.lvt")
        ((late)) && base+=(--dump-ram /dev/null) || base+=(--load "$out/demo.lvt")
        ;;
    esac
    if [ $((f % 50000)) -eq 600 ]; then
      full+=(--screenshot "$out/shot-$shot.png")
      ((late)) && base+=(--dump-vram /dev/null) || base+=(--screenshot "$out/base-shot.png")
      shot=$((shot + 1))
    fi
    local vk=${keys[$((k % ${#keys[@]}))]}
    k=$((k + 1))
    full+=(--key-down "$vk" --frames 2 --key-up "$vk" --frames 48)
    # After frame 1000 the cut-short run keeps the same command list but does no work.
    if ((late)); then base+=(--key-up "$vk" --frames 0 --key-up "$vk" --frames 0); else
      base+=(--key-down "$vk" --frames 2 --key-up "$vk" --frames 48)
    fi
    f=$((f + 50))
  done
  echo "soak: headless, $frames frames, ${#full[@]} arguments, $k key presses"
  /usr/bin/time -v -o "$out/headless-base.time" "$bin/zemtar-headless" "${base[@]}"
  local t0=$SECONDS
  # Sample VmRSS as it runs, for the curve.
  /usr/bin/time -v -o "$out/headless.time" "$bin/zemtar-headless" "${full[@]}" &
  local tpid=$!
  sleep 0.2
  local hpid
  hpid=$(pgrep -P $tpid zemtar-headless || true)
  while kill -0 $tpid 2>/dev/null; do
    [ -n "$hpid" ] && sed -n "s/^VmRSS:[[:space:]]*/$((SECONDS - t0)) s: /p" "/proc/$hpid/status" 2>/dev/null \
      >>"$out/headless-rss.txt"
    sleep 1
  done
  wait $tpid
  echo "soak: headless run took $(elapsed "$out/headless.time") ($((SECONDS - t0)) s); screenshots:" \
    "$(ls "$out"/shot-*.png | wc -l)"
  [ -s "$out/headless-rss.txt" ] && echo "soak: VmRSS samples: $(head -n 1 "$out/headless-rss.txt") ..." \
    "$(tail -n 1 "$out/headless-rss.txt")"
  verdict "headless" "$(peak_kib "$out/headless-base.time")" "$(peak_kib "$out/headless.time")"
}

# The window under its own X server, with key storms for `seconds`; its /usr/bin/time report.
gui_run() { # seconds report
  start_xvfb "$out/xvfb.log" || return 1
  local display=$XVFB_DISPLAY xpid=$XVFB_PID
  DISPLAY=$display QT_QPA_PLATFORM=xcb /usr/bin/time -v -o "$2" "$bin/zemtar" >"$out/gui.log" 2>&1 &
  local tpid=$!
  local win="" i
  for i in $(seq 50); do
    win=$(DISPLAY=$display xdotool search --name '^Zemtar$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    echo "soak: the window did not appear" >&2
    kill $tpid $xpid 2>/dev/null || true
    return 1
  fi
  # No window manager here: focus the window by hand, or it is never activated, and the
  # machine starts on the first activation. Keys then go in through XTEST, as typed.
  DISPLAY=$display xdotool windowfocus --sync "$win"
  local end=$((SECONDS + $1)) storms=0
  # Keys the machine knows and some it does not, tapped in bursts, and a held Shift.
  while [ $SECONDS -lt $end ]; do
    DISPLAY=$display xdotool windowfocus "$win" key --delay 3 H E L P Return C L S Return D space C 0 0 0 \
      Return Left Up Right Down space F1 Escape Tab a z 1 9 BackSpace shift+a 2>/dev/null || true
    DISPLAY=$display xdotool keydown Shift_L keydown q sleep 0.05 keyup q keyup Shift_L 2>/dev/null || true
    storms=$((storms + 1))
  done
  if command -v import >/dev/null; then
    DISPLAY=$display import -window root "$2.png" 2>/dev/null && echo "soak: the screen at the end: $2.png"
  fi
  local hpid
  hpid=$(pgrep -P $tpid zemtar || true)
  [ -n "$hpid" ] && echo "soak: window VmRSS at the end: $(sed -n 's/^VmRSS:[[:space:]]*//p' /proc/$hpid/status)"
  echo "soak: $storms key storms in $1 s"
  [ -n "$hpid" ] && kill -TERM "$hpid"
  wait $tpid || true
  kill $xpid 2>/dev/null || true
  wait $xpid 2>/dev/null || true
}

gui_soak() {
  gui_run 20 "$out/gui-base.time"
  gui_run "$gui_seconds" "$out/gui.time"
  verdict "window" "$(peak_kib "$out/gui-base.time")" "$(peak_kib "$out/gui.time")"
}

[ "$what" = --gui-only ] || headless_soak
[ "$what" = --headless-only ] || gui_soak
exit $status
