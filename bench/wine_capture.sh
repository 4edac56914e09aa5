#!/usr/bin/env bash
# A captured Windows program under Wine: zielwerk-cli /AUTO runs a deploy
# whose one post-copy operation is the probe program of the tests
# (tests/data/wine, built by the build) printing 20,000 lines, against wine
# starting the same program directly, both in one warm prefix whose
# wineserver stays up, so neither side pays for starting it. The two run in
# turns; prints each pair and the ratio of the medians of the whole processes
# (goal <= 1.05).
# Usage: bench/wine_capture.sh [build-dir] [runs] [lines]
set -euo pipefail
build=${1:-build}
runs=${2:-11}
lines=${3:-20000}
cli=$(realpath "$build/bin/zielwerk-cli")
probe=$(realpath "$build/tests/wine/wineprobe.exe")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all XDG_CACHE_HOME=$work/cache
cleanup() {
    [ ! -d "$WINEPREFIX" ] || wineserver -k 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/helpers.sh"
install_missing wine
# Without a Mono or Gecko download offer and without menu entries for the user.
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot -i > /dev/null 2>&1
wineserver -w
wineserver -p

mkdir -p "$work/quelle"
echo eins > "$work/quelle/a.txt"
printf '[Settings]\r\nFileVersionCheckSourceFile=\r\n[PostRuns]\r\n0=1;%s;lines %d;;CaptureOutput\r\n[DestDirs]\r\n0=main;%s\r\n[Files]\r\n0=%s;{main}\r\n' \
    "$probe" "$lines" "$work/ziel" "$work/quelle/a.txt" > "$work/wine.prj"

# Milliseconds of one command, its output in $work/out.txt; fails unless all
# the probe's lines arrived.
timed_lines() {
    local start end got
    start=$(date +%s%N)
    "$@" > "$work/out.txt" || { echo "$1 failed with exit code $?" >&2; exit 1; }
    end=$(date +%s%N)
    got=$(grep -c '^line [0-9]*' "$work/out.txt" || true)
    if [ "$got" -ne "$lines" ]; then
        echo "$1: only $got of $lines lines arrived" >&2
        exit 1
    fi
    echo $(( (end - start) / 1000000 ))
}

timed_lines wine "$probe" lines "$lines" > /dev/null # warm the prefix's files
direct=() deploy=()
for ((i = 1; i <= runs; i++)); do
    direct+=("$(timed_lines wine "$probe" lines "$lines")")
    rm -rf "$work/ziel"
    deploy+=("$(timed_lines "$cli" /P:"$work/wine.prj" /AUTO)")
    echo "run $i: zielwerk-cli ${deploy[-1]} ms, wine ${direct[-1]} ms"
done
echo "median: zielwerk-cli $(median "${deploy[@]}") ms, wine $(median "${direct[@]}") ms," \
     "ratio $(ratio "$(median "${deploy[@]}")" "$(median "${direct[@]}")") (goal <= 1.05)"
