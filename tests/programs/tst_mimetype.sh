#!/usr/bin/env bash
# The installed file type and desktop entry as a desktop sees them, in a
# temporary XDG_DATA_HOME that update-mime-database compiles:
# tst_mimetype.sh CMAKE BUILD_DIR. A project is one whatever its first
# section, a GIS projection file named .prj is not, and the entry opens a file.
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/usr" >/dev/null
data=$work/usr/share
update-mime-database "$data/mime" 2>/dev/null  # it warns of a directory not searched yet
export XDG_DATA_HOME=$data XDG_DATA_DIRS=/usr/share
# xdg-mime asks GIO on this desktop, as a file manager there does.
export XDG_CURRENT_DESKTOP=GNOME
typeOf() { xdg-mime query filetype "$1"; }

cp "$build/examples/demo/demo.prj" "$work/demo.prj"
printf '[Files]\r\n0=/quelle/a.txt;/ziel;;\r\n' > "$work/nur-dateien.prj"
printf 'x=1\n[PostRuns]\n0=1;/bin/true;;;\n' > "$work/ohne Endung"
printf 'PROJCS["WGS_1984_UTM_Zone_32N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984"]]]' \
    > "$work/utm.prj"
printf 'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0]]]' \
    > "$work/wgs84.prj"
for file in demo.prj nur-dateien.prj "ohne Endung"; do
    [ "$(typeOf "$work/$file")" = application/x-zielwerk-project ] ||
        fail "$file is no Zielwerk project: $(typeOf "$work/$file")"
done
for file in utm.prj wgs84.prj; do
    [ "$(typeOf "$work/$file")" = text/plain ] || fail "$file is claimed: $(typeOf "$work/$file")"
done

entry=$data/applications/de.zielwerk.zielwerk.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Exec=zielwerk %f' "$entry" || fail "the desktop entry takes no file"
grep -qx 'MimeType=application/x-zielwerk-project;' "$entry" || fail "the entry names no type"
grep -qx 'StartupNotify=true' "$entry" || fail "the entry announces no start"
# The desktop's choice of a program for the type.
update-desktop-database "$data/applications"
[ "$(xdg-mime query default application/x-zielwerk-project)" = de.zielwerk.zielwerk.desktop ] ||
    fail "no program opens a project: $(xdg-mime query default application/x-zielwerk-project)"
echo "types and entry as expected"
