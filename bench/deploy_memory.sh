#!/usr/bin/env bash
# Peak memory of an unattended deploy of a large tree into an empty target,
# by default 1,000,000 empty files in 1,000 directories, with the default
# number of files in flight and with --jobs 1, against cp -r of the same
# tree. What a run keeps about files must be bounded by the directory in
# hand, not by the tree: the figures should not grow with the file count.
# Prints each process's peak resident size (/usr/bin/time -v) and wall time.
# Usage: bench/deploy_memory.sh [build-dir] [directories] [files per directory]
set -euo pipefail
build=${1:-build}
dirs=${2:-1000}
per=${3:-1000}
cli=$(realpath "$build/bin/zielwerk-cli")
source "$(dirname "$0")/helpers.sh"
[ -x /usr/bin/time ] || install_missing time
work=$(mktemp -d "${TMPDIR:-/tmp}/memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache

for ((d = 0; d < dirs; d++)); do
    mkdir -p "$work/quelle/d$d"
    (cd "$work/quelle/d$d" && seq -f 'f%g' 0 $((per - 1)) | xargs touch)
done
printf '[Settings]\r\nFileVersionCheckSourceFile=\r\n[DestDirs]\r\n0=main;%s\r\n[Files]\r\n' \
    "$work/ziel" > "$work/baum.prj"
printf '0=%s/*;{main};;IncludeSubDirs \r\n' "$work/quelle" >> "$work/baum.prj"

# Peak resident kilobytes and wall seconds of one command into an empty target.
peak() {
    rm -rf "$work/ziel"
    sync
    /usr/bin/time -f '%M %e' -o "$work/time.txt" "$@" > /dev/null
    [ "$(find "$work/ziel" -type f | wc -l)" -eq $((dirs * per)) ] || { echo "files missing" >&2; exit 1; }
    read -r kb seconds < "$work/time.txt"
    echo "$(( kb / 1024 )) MiB peak, $seconds s"
}

echo "$((dirs * per)) files in $dirs directories"
echo "zielwerk-cli, default jobs: $(peak "$cli" /P:"$work/baum.prj" /AUTO)"
echo "zielwerk-cli --jobs 1:      $(peak "$cli" /P:"$work/baum.prj" /AUTO --jobs 1)"
echo "cp -r:                      $(peak cp -r "$work/quelle" "$work/ziel")"
