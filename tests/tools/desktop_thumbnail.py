#!/usr/bin/python3
"""A desktop's thumbnail client: the desktop library's thumbnail factory
(GnomeDesktop through python3-gi) makes the thumbnail of FILE through the
thumbnailers installed in XDG_DATA_DIRS, as a file manager does, and prints
the thumbnail file it saved. With EXPECTED.png, exit 4 unless the
thumbnail's pixels are those of that picture.
  desktop_thumbnail.py FILE [EXPECTED.png]"""
import sys

import gi

gi.require_version("GnomeDesktop", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GnomeDesktop  # noqa: E402


def main():
    file = Gio.File.new_for_path(sys.argv[1])
    info = file.query_info("standard::content-type,time::modified", Gio.FileQueryInfoFlags.NONE, None)
    uri, mime = file.get_uri(), info.get_content_type()
    mtime = info.get_attribute_uint64("time::modified")
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    if not factory.can_thumbnail(uri, mime, mtime):
        print(f"no thumbnailer for {mime}", file=sys.stderr)
        return 3
    pixbuf = factory.generate_thumbnail(uri, mime, None)
    factory.save_thumbnail(pixbuf, uri, mtime, None)
    saved = factory.lookup(uri, mtime)
    print(saved)
    if len(sys.argv) > 2:
        made = GdkPixbuf.Pixbuf.new_from_file(saved)
        expected = GdkPixbuf.Pixbuf.new_from_file(sys.argv[2])
        if (made.get_width(), made.get_height()) != (expected.get_width(), expected.get_height()) or \
                made.read_pixel_bytes().get_data() != expected.read_pixel_bytes().get_data():
            print("the thumbnail is not the preview", file=sys.stderr)
            return 4
    return 0


if __name__ == "__main__":
    sys.exit(main())
