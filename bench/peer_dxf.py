#!/usr/bin/python3
"""Writes a DXF the way another program writes one, with python3-ezdxf:
   bench/peer_dxf.py GROUPS OUT.dxf
R2013, 16 layers, three small blocks; per group: two LINEs, a CIRCLE, an ARC,
a 10-vertex LWPOLYLINE (every other segment bulged), a TEXT, a 2D POLYLINE of
4 vertices in every 3rd group, an MTEXT in every 5th, an INSERT in every 4th.
About 1,000 groups make 1.1 MB."""
import math
import sys

import ezdxf


def main():
    groups, out = int(sys.argv[1]), sys.argv[2]
    doc = ezdxf.new("R2013")
    for i in range(16):
        doc.layers.add(f"L{i:02d}", color=1 + i % 7)
    for b in range(3):
        block = doc.blocks.new(name=f"part{b}")
        block.add_circle((0, 0), 1 + b, dxfattribs={"layer": "L00"})
        block.add_line((-2, 0), (2, 0), dxfattribs={"layer": "L01"})
        block.add_lwpolyline([(0, 0, 0, 0.4), (1, 0, 0, 0), (1, 1, 0, -0.3), (0, 1)], format="xyseb", close=True)
    msp = doc.modelspace()
    for g in range(groups):
        x, y = (g % 300) * 40.0, (g // 300) * 40.0
        a = {"layer": f"L{g % 16:02d}"}
        msp.add_line((x, y), (x + 30, y + 5), dxfattribs=a)
        msp.add_line((x, y + 10), (x + 25.5, y + 20.25), dxfattribs=a)
        msp.add_circle((x + 15, y + 15), 4.5 + g % 3, dxfattribs=a)
        msp.add_arc((x + 10, y + 30), 3.25, 15 + g % 90, 200 + g % 120, dxfattribs=a)
        points = [(x + k * 3.0, y + 2 + math.sin(k) * 2, 0, 0, 0.35 if k % 2 else 0) for k in range(10)]
        msp.add_lwpolyline(points, format="xyseb", dxfattribs=a)
        msp.add_text(f"T{g}", dxfattribs={**a, "height": 2.5, "insert": (x + 1, y + 35)})
        if g % 3 == 0:
            msp.add_polyline2d([(x, y), (x + 5, y + 1), (x + 7, y + 6), (x + 2, y + 8)], dxfattribs=a)
        if g % 5 == 0:
            msp.add_mtext(f"note {g}\\Pline two", dxfattribs={**a, "char_height": 1.5, "insert": (x, y + 38)})
        if g % 4 == 0:
            msp.add_blockref(f"part{g % 3}", (x + 20, y + 25), dxfattribs={**a, "rotation": g % 360})
    doc.saveas(out)


if __name__ == "__main__":
    main()
