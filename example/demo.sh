#!/bin/sh
# Runs the gateway on a scratch copy of the example system and shows what it
# did: the console, the log and each placed packet.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nmgate-demo-XXXXXX")
cp -R "$here/." "$scratch/"
rm -f "$scratch/demo.sh"
cd "$scratch"
echo "== Example system copied to $scratch"
echo "== Running: nmgate -P$scratch (current directory $scratch)"
# The program writes code page 437; shown here converted for the terminal.
show() {
  if command -v iconv >/dev/null 2>&1; then iconv -f CP437 -t UTF-8 | sed 's/\x10/\xE2\x96\xBA/g'; else cat; fi
}
echo "== First what a run would do: nmgate -P $scratch --dry-run (writes nothing)"
"$root/$build/nmgate" -P "$scratch" --dry-run | show
echo
echo "== Now the run"
status=0
{ "$root/$build/nmgate" -P"$scratch" || echo "$?" > .status; } | show
[ -f .status ] && status=$(cat .status) && rm -f .status
echo "== Exit code: $status"
echo
echo "== Log file nmgate.log"
tr -d '\r' < nmgate.log | show
for pkt in outbound/*/*.PKT; do
  [ -e "$pkt" ] || continue
  echo
  echo "== $pkt"
  "$root/$build/pktdump" "$pkt" | show
done
echo
echo "== Netmail folder afterwards"
ls -l netmail
echo
echo "== Attached files in the outbound directories"
ls -l outbound/*
