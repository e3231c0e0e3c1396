#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks the desktop files: the binary, its data, the
# launcher entry (desktop-file-validate), the hicolor icon (a 256 x 256 PNG) and the AppStream
# metainfo (appstreamcli, when installed).
#
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check-install.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

id=io.wildscope.Wildscope
fail=0
need() { if [ ! -e "$prefix/$1" ]; then echo "missing: $1"; fail=1; fi; }
need bin/wildscope
need share/wildscope/levels.toml
need share/applications/$id.desktop
need share/metainfo/$id.metainfo.xml
need share/icons/hicolor/256x256/apps/$id.png
[ "$fail" = 0 ] || exit 1

desktop-file-validate "$prefix/share/applications/$id.desktop"
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" > /dev/null
fi
# PNG signature, then the IHDR width and height (big-endian) at bytes 16..23.
icon="$prefix/share/icons/hicolor/256x256/apps/$id.png"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "icon is not a PNG"; exit 1; }
size=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 1 0 0 0 1 0" ] || { echo "icon is not 256 x 256 ($size)"; exit 1; }
grep -q "^Exec=wildscope" "$prefix/share/applications/$id.desktop"
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop"
echo "install layout OK"
