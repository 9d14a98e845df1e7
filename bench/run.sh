#!/usr/bin/env bash
# Netmail export benchmark: the gateway against the least possible work and
# against a real tosser's netmail scan, on the same generated folder.
#
#   bench/run.sh [N [REPS]]
#
# N messages (default 10000) are generated once; every repetition (default 5)
# then runs, side by side, on a fresh copy of that folder:
#   nmgate      one feed that routes everything (ROUTE-FOR ALL)
#   lowerbound  open/read/close each message, append it to one packet
#               (open/write/close), rewrite its header (open/write/close)
#   crashmail   its netmail scan, routing everything to one node
#               (skipped with a note when crashmail is not installed)
# and reports the median wall times and their ratios. It does the same on
# BIG_N messages (default 100000), which also shows whether the time grows
# linearly, and takes the peak memory of every program for small, large and
# mixed messages, for a folder of MEM_N messages and for one message of 10 MB.
#
# Environment: BIG_N, MEM_N (the largest folder whose peak memory is taken,
# default BIG_N), BUILD_DIR (gateway build directory, default
# /tmp/nmgate-bench-build), CRASHMAIL (path of the tosser, default from PATH),
# KEEP=1 keeps the scratch directory for inspection.
set -eu
set -o pipefail

N=${1:-10000}
REPS=${2:-5}
BIG_N=${BIG_N:-100000}
MEM_N=${MEM_N:-$BIG_N}
HUGE_TEXT=$((10 * 1024 * 1024))

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD_DIR=${BUILD_DIR:-/tmp/nmgate-bench-build}
CC=${CC:-cc}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/nmgate-bench.XXXXXX")
cleanup() {
  if [ "${KEEP:-0}" = 1 ]; then
    echo "scratch kept in $WORK" >&2
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say() { printf '%s\n' "$*" >&2; }
die() {
  say "run.sh: $*"
  exit 1
}

for v in "$N" "$REPS" "$BIG_N" "$MEM_N"; do
  case $v in
    '' | *[!0-9]*) die "N, REPS, BIG_N and MEM_N must be whole numbers" ;;
  esac
  [ "$v" -ge 1 ] || die "N, REPS, BIG_N and MEM_N must be at least 1"
done

# --- build -------------------------------------------------------------------
say "building the gateway in $BUILD_DIR (Release)"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DNMGATE_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target nmgate -j"$(nproc)" >/dev/null
NMGATE="$BUILD_DIR/nmgate"
[ -x "$NMGATE" ] || die "no gateway binary at $NMGATE"

BIN="$WORK/bin"
mkdir -p "$BIN"
for prog in genmsgs lowerbound runstat; do
  "$CC" -O2 -o "$BIN/$prog" "$HERE/$prog.c" -lm
done

CRASHMAIL=${CRASHMAIL:-$(command -v crashmail || true)}
if [ -n "$CRASHMAIL" ] && [ ! -x "$CRASHMAIL" ]; then CRASHMAIL=; fi

# --- message folders -----------------------------------------------------------
say "generating messages"
"$BIN/genmsgs" "$WORK/mixed-$N" "$N"
"$BIN/genmsgs" "$WORK/mixed-$BIG_N" "$BIG_N"
[ "$MEM_N" = "$N" ] || [ "$MEM_N" = "$BIG_N" ] || "$BIN/genmsgs" "$WORK/mixed-$MEM_N" "$MEM_N"
"$BIN/genmsgs" "$WORK/small-$N" "$N" 200 200
"$BIN/genmsgs" "$WORK/large-$N" "$N" 8192 8192
"$BIN/genmsgs" "$WORK/huge-1" 1 "$HUGE_TEXT" "$HUGE_TEXT"

# --- one run of each program ------------------------------------------------------
# Each run_* takes a source folder, makes a fresh sandbox with a copy of it,
# runs the program under runstat and prints "<seconds> <peak KiB> <cpu seconds>".
RUNS="$WORK/runs"

# The fresh copy's dirty pages go to disk before the timed run, so that its
# write-back does not land in the timed packet flush.
settle() { sync; }

count_files() { find "$1" -maxdepth 1 -type f -name "$2" | wc -l; }

report_line() {
  local report=$1 what=$2 line secs rss code cpu
  line=$(tail -n 1 "$report")
  read -r secs rss code cpu <<<"$line"
  [ "$code" = 0 ] || die "$what ended with exit code $code"
  printf '%s %s %s\n' "$secs" "$rss" "$cpu"
}

run_nmgate() {
  local src=$1 box="$RUNS/nmgate"
  rm -rf "$box"
  mkdir -p "$box/cfg" "$box/out" "$box/in" "$box/cwd"
  cp -a "$src" "$box/net"
  cat >"$box/cfg/NMGATE.CFG" <<EOF
SYSOP Bench Sysop
ADDRESS 2:250/123.0
LOGFILE $box/cfg/nmgate.log
NETDIR $box/net
FTPIN $box/in
BEGIN
FTPFEED 2:250/99.0
FTPOUT $box/out
ROUTE-FOR ALL
END
EOF
  settle
  (cd "$box/cwd" && "$BIN/runstat" "$box/report" "$NMGATE" "-P$box/cfg" >/dev/null)
  report_line "$box/report" nmgate
  [ "$(count_files "$box/out" '*.PKT')" = 1 ] || die "nmgate left no packet in $box/out"
}

run_lower() {
  local src=$1 box="$RUNS/lower"
  rm -rf "$box"
  mkdir -p "$box/out" "$box/cwd"
  cp -a "$src" "$box/net"
  settle
  (cd "$box/cwd" && "$BIN/runstat" "$box/report" "$BIN/lowerbound" "$box/net" bench.pkt "$box/out")
  report_line "$box/report" lowerbound
}

run_crashmail() {
  local src=$1 box="$RUNS/crashmail" d
  rm -rf "$box"
  for d in inb outb tmp cpkt pkt bad cwd; do mkdir -p "$box/$d"; done
  cp -a "$src" "$box/net"
  cat >"$box/crashmail.prefs" <<EOF
SYSOP "Bench Sysop"
LOGFILE "$box/crashmail.log"
LOGLEVEL 1
STATSFILE "$box/crashmail.stats"
DUPEMODE IGNORE
MAXPKTSIZE 0
MAXBUNDLESIZE 0
DEFAULTZONE 2
INBOUND "$box/inb"
OUTBOUND "$box/outb"
TEMPDIR "$box/tmp"
CREATEPKTDIR "$box/cpkt"
PACKETDIR "$box/pkt"
AKA 2:250/123.0
DOMAIN "FidoNet"
NODE 2:250/99.0 "" ""
ROUTE "*:*/*.*" "2:250/99.0" 2:250/123.0
NETMAIL "NETMAIL" 2:250/123.0 MSG "$box/net"
AREA "BAD" 2:250/123.0 MSG "$box/bad"
EOF
  settle
  (cd "$box/cwd" &&
    "$BIN/runstat" "$box/report" "$CRASHMAIL" SETTINGS "$box/crashmail.prefs" SCAN >/dev/null)
  report_line "$box/report" crashmail
  [ "$(count_files "$box/outb" '*.out')" = 1 ] || die "crashmail left no packet in $box/outb"
}

# median FILE [COLUMN]: the median of a column (1: wall seconds, 3: cpu seconds).
median() { awk -v c="${2:-1}" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

TIMES="$WORK/times"
mkdir -p "$TIMES"
PROGS="nmgate lower"
[ -n "$CRASHMAIL" ] && PROGS="$PROGS crashmail"

# --- side by side on N and on BIG_N messages --------------------------------------
for size in "$N" "$BIG_N"; do
  say "timing $REPS repetitions on $size messages: $PROGS"
  for _ in $(seq 1 "$REPS"); do
    for prog in $PROGS; do
      "run_$prog" "$WORK/mixed-$size" >>"$TIMES/$prog-$size"
    done
  done
done

# --- peak memory ------------------------------------------------------------------
say "measuring peak memory"
MEMSETS="mixed-$N mixed-$BIG_N"
[ "$MEM_N" = "$N" ] || [ "$MEM_N" = "$BIG_N" ] || MEMSETS="$MEMSETS mixed-$MEM_N"
MEMSETS="$MEMSETS small-$N large-$N huge-1"
for set in $MEMSETS; do
  for prog in $PROGS; do
    "run_$prog" "$WORK/$set" | awk '{ print $2 }' >"$TIMES/rss-$prog-$set"
  done
done

# --- report ------------------------------------------------------------------------
# verdict VALUE LIMIT: "met" when VALUE is at most LIMIT.
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0) ? "met" : "missed" }'; }

echo "Netmail export benchmark, $(date '+%Y-%m-%d %H:%M')"
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), kernel $(uname -r)"
echo "folder: $(df -PT "$WORK" | awk 'NR == 2 { print $2 }') file system; medians of $REPS runs, warm page cache"
for size in "$N" "$BIG_N"; do
  NM=$(median "$TIMES/nmgate-$size")
  LB=$(median "$TIMES/lower-$size")
  echo
  printf '%-34s %12s %12s\n' "median times, $size messages" "wall ms" "cpu ms"
  printf '%-34s %12s %12s\n' "nmgate" "$(ms "$NM")" "$(ms "$(median "$TIMES/nmgate-$size" 3)")"
  printf '%-34s %12s %12s\n' "lowerbound" "$(ms "$LB")" "$(ms "$(median "$TIMES/lower-$size" 3)")"
  if [ -n "$CRASHMAIL" ]; then
    CM=$(median "$TIMES/crashmail-$size")
    printf '%-34s %12s %12s\n' "crashmail SCAN" "$(ms "$CM")" "$(ms "$(median "$TIMES/crashmail-$size" 3)")"
  else
    echo "crashmail SCAN                     (skipped: crashmail not installed)"
  fi
  R=$(ratio "$NM" "$LB")
  echo "nmgate / lowerbound     = $R   (target at most 1.00: $(verdict "$R" 1.00);" \
    "cpu time: $(ratio "$(median "$TIMES/nmgate-$size" 3)" "$(median "$TIMES/lower-$size" 3)"))"
  if [ -n "$CRASHMAIL" ]; then
    R=$(ratio "$NM" "$CM")
    echo "nmgate / crashmail      = $R   (target at most 0.60: $(verdict "$R" 0.60))"
    echo "crashmail / lowerbound  = $(ratio "$CM" "$LB")"
  fi
done
NM=$(median "$TIMES/nmgate-$N")
NM_BIG=$(median "$TIMES/nmgate-$BIG_N")
LB=$(median "$TIMES/lower-$N")
LB_BIG=$(median "$TIMES/lower-$BIG_N")
LIMIT=$(awk -v b="$BIG_N" -v n="$N" 'BEGIN { printf "%.2f", 1.05 * b / n }')
R=$(ratio "$NM_BIG" "$NM")
echo
echo "linearity: median at $BIG_N messages / median at $N messages"
echo "  nmgate      $(ms "$NM_BIG") ms / $(ms "$NM") ms = $R   (target at most $LIMIT: $(verdict "$R" "$LIMIT"))"
echo "  lowerbound  $(ms "$LB_BIG") ms / $(ms "$LB") ms = $(ratio "$LB_BIG" "$LB")"
echo
echo "peak resident memory, MiB (target for nmgate: at most 4 MiB + 8 bytes a message)"
printf '%-40s' "folder"
for prog in $PROGS; do printf ' %10s' "$prog"; done
printf ' %10s\n' "target"
for set in $MEMSETS; do
  case $set in
    mixed-*) label="${set#mixed-} mixed (200 B - 8 KB)"; count=${set#mixed-} ;;
    small-*) label="${set#small-} small (200 B)"; count=${set#small-} ;;
    large-*) label="${set#large-} large (8 KB)"; count=${set#large-} ;;
    huge-1) label="1 message of 10 MB"; count=1 ;;
  esac
  printf '%-40s' "$label"
  for prog in $PROGS; do printf ' %10s' "$(mib "$(cat "$TIMES/rss-$prog-$set")")"; done
  target=$(awk -v c="$count" 'BEGIN { printf "%.1f", 4 + 8 * c / 1048576 }')
  printf ' %10s %s\n' "$target" "$(verdict "$(mib "$(cat "$TIMES/rss-nmgate-$set")")" "$target")"
done
