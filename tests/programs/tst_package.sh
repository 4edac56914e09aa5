#!/usr/bin/env bash
# Builds the Debian package from the build and checks it as Debian would:
# lintian prints no error and no warning, and the manual pages it installs
# render and tell the options that zielwerk-cli --help tells.
# tst_package.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/zielwerk_*.deb)

# lintian refuses nothing as root but says so; only its findings count.
findings=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian: $findings"

dpkg-deb -x "$deb" "$work/root"
for page in zielwerk zielwerk-cli; do
    file=$work/root/usr/share/man/man1/$page.1.gz
    [ -f "$file" ] || fail "no manual page $page.1.gz in the package"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$work/root/usr/share/man/man1/zielwerk-cli.1.gz")
for option in $("$build/bin/zielwerk-cli" --help | grep -oE '^  (--?[a-z-]+|/[A-Z]+:?)' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "the manual page of zielwerk-cli lacks $option"
done
grep -qF 'Aufruf fehlerhaft, nichts wurde getan' <<<"$page" || fail "no exit code 2 in the manual page"
echo "package $(basename "$deb") passes lintian, its manual pages render"
