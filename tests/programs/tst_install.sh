#!/usr/bin/env bash
# Installs the build into a temporary prefix (as a package does into /usr)
# and runs the installed programs from there, hardened as the packages' are:
# tst_install.sh CMAKE BUILD_DIR [--nofortify].
set -euo pipefail
cmake=$1
build=$2
. "$(dirname "$0")/hardened.sh"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
metainfo=share/metainfo/de.zielwerk.zielwerk.metainfo.xml
for file in bin/zielwerk bin/zielwerk-cli share/applications/de.zielwerk.zielwerk.desktop "$metainfo" \
    share/icons/hicolor/scalable/apps/zielwerk.svg share/icons/hicolor/48x48/apps/zielwerk.png \
    share/icons/hicolor/256x256/apps/zielwerk.png share/doc/zielwerk/README.md \
    share/doc/zielwerk/copyright share/doc/zielwerk/changelog.gz share/man/man1/zielwerk.1.gz \
    share/man/man1/zielwerk-cli.1.gz; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done

usage=$("$prefix/bin/zielwerk-cli" --help) || fail "the installed zielwerk-cli --help failed"
grep -q -- '/AUTO' <<<"$usage" || fail "no usage from the installed zielwerk-cli: $usage"
! ldd "$prefix/bin/zielwerk" | grep 'not found' || fail "the installed zielwerk misses libraries"
hardened ${3:-} "$prefix/bin/zielwerk" "$prefix/bin/zielwerk-cli"

entry=$prefix/share/applications/de.zielwerk.zielwerk.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
# Software centres list only what validates; the launchable names the entry.
appstreamcli validate --no-net "$prefix/$metainfo" || fail "the AppStream metainfo does not validate"
grep -q '<launchable type="desktop-id">de.zielwerk.zielwerk.desktop</launchable>' "$prefix/$metainfo" ||
    fail "the metainfo does not name the desktop entry"
echo "installed and started from $prefix"
