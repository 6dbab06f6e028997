#!/bin/bash
# The installed thumbnailer through a real thumbnail client: cmake --install
# into a folder of its own, then the desktop library's thumbnail factory
# (tests/tools/desktop_thumbnail.py) makes the 128-pixel thumbnail of the
# bundled sample, which must be velmora-tool's preview of it at that size.
# The library runs thumbnailers in a sandbox that sees only the system's
# folders, so the installation goes below /usr/local, removed at the end;
# skipped (77) where that is not writable, the library is missing or its
# sandbox (bubblewrap) cannot start, as in a container without user
# namespaces.
#   desktop_thumbnailer_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
[[ -w /usr/local ]] || { echo "skipped: /usr/local is not writable"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("GnomeDesktop", "3.0")' 2>/dev/null ||
  { echo "skipped: no GnomeDesktop for python3-gi"; exit 77; }
if command -v bwrap >/dev/null && ! bwrap --ro-bind / / --dev /dev --proc /proc --unshare-all true 2>/dev/null; then
  echo "skipped: the thumbnail sandbox (bubblewrap) cannot start here (no user namespaces?)"
  exit 77
fi
prefix=$(mktemp -d /usr/local/velmora-thumbnailer-XXXXXX)
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -qx "Exec=$prefix/bin/velmora-tool preview %i %o --size %sx%s --format png --time-limit 10" \
  "$prefix/share/thumbnailers/velmora.thumbnailer"
"$prefix/bin/velmora-tool" preview "$source/samples/sample.dxf" "$home/expected.png" --size 128x128
HOME=$home XDG_CACHE_HOME=$home/cache XDG_DATA_DIRS=$prefix/share:/usr/share \
  /usr/bin/python3 "$source/tests/tools/desktop_thumbnail.py" "$source/samples/sample.dxf" "$home/expected.png"
