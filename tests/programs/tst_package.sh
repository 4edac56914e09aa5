#!/usr/bin/env bash
# The Debian packages as a maintainer builds them and a user installs them:
# tst_package.sh SOURCE_DIR. Builds them twice with dpkg-buildpackage from
# copies of the checkout in two directories (the same bytes both times),
# checks them with lintian (source package, binaries and .changes: no error,
# no warning), installs them on this machine with apt-get, checks what they
# installed (file types, desktop entry, dependencies, hardening, manual pages)
# and purges them again, leaving nothing behind. Needs root; skipped (77)
# without it.
set -euo pipefail
source=$1
here=$(dirname "$0")
. "$here/hardened.sh"
fail() { echo "$*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "installs packages on this machine: only as root" >&2; exit 77; }
packages=(zielwerk zielwerk-cli)
for package in "${packages[@]}"; do
    ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' ||
        fail "$package is installed on this machine already; the test would replace it"
done
work=$(mktemp -d)
installed=no
cleanup() {
    [ "$installed" = no ] || apt-get purge -y -qq "${packages[@]}" > /dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)

# The checkout's files (tracked and new, not the ignored build directories),
# copied once, so that both builds start from the same tree.
tree=$work/zielwerk-$version
mkdir -p "$tree"
(cd "$source" && git ls-files -z -co --exclude-standard |
    while IFS= read -r -d '' file; do
        [ ! -e "$file" ] || printf '%s\0' "$file"
    done | xargs -0 cp -a --parents -t "$tree")
# build NAME: the packages of a copy of the tree in $work/NAME, without
# running the tests (this suite runs them) and with no ccache (debian/rules).
build() {
    mkdir "$work/$1"
    cp -a "$tree" "$work/$1/"
    (cd "$work/$1/${tree##*/}" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
        dpkg-buildpackage -us -uc > "$work/$1.log" 2>&1) ||
        { tail -40 "$work/$1.log" >&2; fail "dpkg-buildpackage failed"; }
}
build first
build second
for file in "$work"/first/*.deb; do
    cmp "$file" "$work/second/${file##*/}" || fail "${file##*/} differs between two builds"
done
deb() { echo "$work/first/${1}_${version}_$arch.deb"; }

# lintian refuses nothing as root but says so; only its findings count.
findings=$(lintian --fail-on none "$work/first/zielwerk_${version}_$arch.changes" 2>&1 |
    grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian: $findings"

# A build server's package: Qt Core and the C and C++ runtime, nothing of
# the GUI stack.
depends=$(dpkg-deb -f "$(deb zielwerk-cli)" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' |
    sort | tr '\n' ' ')
[ "$depends" = "libc6 libgcc-s1 libqt6core6 libstdc++6 " ] ||
    fail "zielwerk-cli depends on more than Qt Core and the C++ runtime: $depends"

apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$(deb zielwerk-cli)" "$(deb zielwerk)" \
    > "$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install failed"; }
installed=yes
files=$(dpkg -L "${packages[@]}")

hardened /usr/bin/zielwerk /usr/bin/zielwerk-cli
! ldd /usr/bin/zielwerk-cli | grep -E 'libQt6(Gui|Widgets)' || fail "zielwerk-cli links the GUI"

# The manual pages: dated like the changelog's newest entry, mandoc finds
# nothing to warn about, the synopsis holds every form and option of the
# usage, the options and the examples their own sections.
date=$(date -u -d "@$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)" +%F)
for page in zielwerk zielwerk-cli; do
    file=/usr/share/man/man1/$page.1.gz
    [ -f "$file" ] || fail "no manual page $page.1.gz"
    lint=$(zcat "$file" | mandoc -Tlint -W warning 2>&1) || fail "mandoc on $page: $lint"
    [ -z "$lint" ] || fail "mandoc warns about $page: $lint"
    zcat "$file" | grep -q "^\.TH [^ ]* \"*1\"* \"*$date\"* " || fail "$page is not dated $date"
    for section in BEZEICHNUNG ÜBERSICHT BESCHREIBUNG OPTIONEN BEISPIELE; do
        zcat "$file" | grep -qE "^\.SH \"?$section\"?$" || fail "$page has no section $section"
    done
done
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man /usr/share/man/man1/zielwerk-cli.1.gz)
# section NAME: the rendered section NAME of zielwerk-cli's page.
section() { sed -n "/^$1\$/,/^[^ ]/{/^ /p}" <<<"$page"; }
usage=$(zielwerk-cli --help)
for option in $(sed -n '/^Aufruf:/,/^$/p' <<<"$usage" | grep -oE -- '(--?[a-z-]+|/[A-Z]+:?)' | sort -u); do
    section ÜBERSICHT | grep -qF -- "$option" || fail "the synopsis of zielwerk-cli lacks $option"
done
for option in $(grep -oE '^  (--?[a-z-]+|/[A-Z]+:?)' <<<"$usage" | sort -u); do
    section OPTIONEN | grep -qF -- "$option" || fail "the options of zielwerk-cli's page lack $option"
done
while read -r example; do
    section BEISPIELE | grep -qF -- "$example" || fail "the examples lack $example"
    ! section OPTIONEN | grep -qF -- "$example" || fail "the example $example stands among the options"
done < <(grep -E '^ {23}zielwerk-cli ' <<<"$usage")
grep -qF 'Aufruf fehlerhaft, nichts wurde getan' <<<"$page" || fail "no exit code 2 in the manual page"

# The desktop entry, and the file types it names as the desktop finds them
# (the package's triggers updated the database): a Zielwerk project is of
# its type, a GIS projection file named .prj is not claimed.
entries=$(grep '^/usr/share/applications/.*\.desktop$' <<<"$files")
[ "$(wc -l <<<"$entries")" -eq 1 ] || fail "not one desktop entry: $entries"
desktop-file-validate "$entries" || fail "$entries does not validate"
types=$(sed -n 's/^MimeType=//p' "$entries" | tr ';' ' ')
printf '[DestDirs]\r\n0=/ziel\r\n[Files]\r\n0=/quelle/a.txt;{0};;\r\n' > "$work/projekt.prj"
printf 'PROJCS["WGS_1984_UTM_Zone_32N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984"]]]' \
    > "$work/utm.prj"
typeOf() { XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$1"; }
for type in $types; do
    grep -qx "$type" /usr/share/mime/types || fail "the MIME database does not know $type"
    [ "$(typeOf "$work/projekt.prj")" = "$type" ] || fail "a project is $(typeOf "$work/projekt.prj")"
    [ "$(typeOf "$work/utm.prj")" != "$type" ] || fail "a projection file is taken for $type"
    grep -q "^$type=.*${entries##*/}" /usr/share/applications/mimeinfo.cache ||
        fail "the desktop database does not offer ${entries##*/} for $type"
done

apt-get purge -y -qq -o DPkg::Lock::Timeout=600 "${packages[@]}" > "$work/purge.log" 2>&1 ||
    { cat "$work/purge.log" >&2; fail "apt-get purge failed"; }
installed=no
for package in "${packages[@]}"; do
    ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qv '^unknown ok not-installed$' ||
        fail "$package is still known to dpkg: $(dpkg-query -W -f='${Status}' "$package")"
done
while read -r path; do
    [ "$path" = /. ] || [ ! -e "$path" ] || dpkg -S "$path" > /dev/null 2>&1 || fail "the purge left $path behind"
done <<<"$files"
for type in $types; do
    ! grep -qx "$type" /usr/share/mime/types || fail "the MIME database still knows $type"
    ! grep -q "${entries##*/}" /usr/share/applications/mimeinfo.cache ||
        fail "the desktop database still offers ${entries##*/}"
done
echo "packages of zielwerk $version: the same bytes twice, lintian-clean, installed, checked, purged"
