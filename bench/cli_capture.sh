#!/usr/bin/env bash
# Capture throughput end to end: zielwerk-cli /AUTO runs a deploy whose one
# post-copy operation prints 1,000,000 lines of 80 characters, captured into
# the status report, with standard output going to a file. Prints lines per
# second for each run and the median.
# Usage: bench/cli_capture.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
cli=$(realpath "$build/bin/zielwerk-cli")
lines=1000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/quelle"
echo eins > "$work/quelle/a.txt"
line=$(printf '%080d' 0 | tr 0 x)
printf '#!/bin/sh\nyes %s | head -n %d\n' "$line" "$lines" > "$work/schreiber.sh"
chmod +x "$work/schreiber.sh"
printf '[Settings]\r\nFileVersionCheckSourceFile=\r\n[PostRuns]\r\n0=1;%s;;;CaptureOutput \r\n[DestDirs]\r\n0=main;%s\r\n[Files]\r\n0=%s;{main}\r\n' \
    "$work/schreiber.sh" "$work/ziel" "$work/quelle/a.txt" > "$work/capture.prj"

rates=()
for ((i = 1; i <= runs; i++)); do
    start=$(date +%s%N)
    "$cli" /P:"$work/capture.prj" /AUTO > "$work/out.txt"
    end=$(date +%s%N)
    got=$(grep -c "^$line\$" "$work/out.txt")
    [ "$got" -eq "$lines" ] || { echo "only $got of $lines lines arrived" >&2; exit 1; }
    rate=$(( lines * 1000000000 / (end - start) ))
    rates+=("$rate")
    printf 'run %d: %d ms, %d lines/s\n' "$i" $(( (end - start) / 1000000 )) "$rate"
done
printf 'median: %d lines/s (goal >= 1000000)\n' \
    "$(printf '%s\n' "${rates[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")"
