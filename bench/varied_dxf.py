#!/usr/bin/python3
"""Writes COUNT small drawings of varied content with python3-ezdxf, for the
differential runs of bench/same_output.sh: bench/varied_dxf.py COUNT DIR.
Each file has its own seed: layers (some off or frozen, with linetypes),
blocks with nested references, and a random mix of LINE, CIRCLE, ARC,
LWPOLYLINE (bulged, closed, with elevation), POLYLINE, TEXT, MTEXT, INSERT
(with attributes), ELLIPSE, SOLID, 3DFACE, SPLINE and LEADER, some with
an extrusion other than +Z. Every 3rd file is R12, every 4th UTF-8 text."""
import math
import random
import sys

import ezdxf


def entity(space, rng, layers, blocks):
    kind = rng.choice(["line", "circle", "arc", "lwp", "poly", "text", "mtext", "insert", "ellipse", "solid",
                       "face", "spline", "leader"])
    a = {"layer": rng.choice(layers), "color": rng.choice([0, 1, 3, 7, 256, 256])}
    if rng.random() < 0.15:
        a["extrusion"] = (0, 0, -1) if rng.random() < 0.7 else (0.3, 0.4, math.sqrt(0.75))
    p = lambda: (rng.uniform(-500, 500), rng.uniform(-500, 500))
    try:
        if kind == "line":
            space.add_line(p(), p(), dxfattribs=a)
        elif kind == "circle":
            space.add_circle(p(), rng.uniform(0.1, 80), dxfattribs=a)
        elif kind == "arc":
            space.add_arc(p(), rng.uniform(0.1, 80), rng.uniform(0, 360), rng.uniform(0, 360), dxfattribs=a)
        elif kind == "lwp":
            pts = [(*p(), 0, 0, rng.choice([0, 0, 0.4, -1.2, 2.5])) for _ in range(rng.randint(2, 12))]
            a["elevation"] = rng.choice([0, 0, 3.5])
            space.add_lwpolyline(pts, format="xyseb", close=rng.random() < 0.3, dxfattribs=a)
        elif kind == "poly":
            space.add_polyline2d([p() for _ in range(rng.randint(2, 6))], close=rng.random() < 0.5, dxfattribs=a)
        elif kind == "text":
            a.pop("extrusion", None)
            space.add_text(rng.choice(["T", "部品", "A%%dB", "x\\U+3042y", "long text here"]),
                           dxfattribs={**a, "height": rng.uniform(0.5, 20), "rotation": rng.uniform(0, 360),
                                       "insert": p()})
        elif kind == "mtext":
            a.pop("extrusion", None)
            space.add_mtext(rng.choice(["one\\Ptwo", "{\\fArial;bold} x", "注記\\Pライン"]),
                            dxfattribs={**a, "char_height": rng.uniform(0.5, 10), "insert": p()})
        elif kind == "insert" and blocks:
            ref = space.add_blockref(rng.choice(blocks), p(), dxfattribs={**a, "rotation": rng.uniform(0, 360),
                                                                         "xscale": rng.choice([1, 2, -1, 0.5])})
            if rng.random() < 0.3:
                ref.add_attrib("TAG", "value", p())
        elif kind == "ellipse":
            space.add_ellipse(p(), major_axis=(rng.uniform(1, 50), rng.uniform(-5, 5), 0),
                              ratio=rng.uniform(0.1, 1), start_param=rng.uniform(0, 6), end_param=rng.uniform(0, 6),
                              dxfattribs=a)
        elif kind == "solid":
            space.add_solid([p(), p(), p(), p()], dxfattribs=a)
        elif kind == "face":
            space.add_3dface([(*p(), 1), (*p(), 2), (*p(), 3)], dxfattribs=a)
        elif kind == "spline":
            space.add_spline([(*p(), 0) for _ in range(rng.randint(4, 7))], dxfattribs=a)
        elif kind == "leader":
            space.add_leader([p(), p(), p()], dxfattribs=a)
    except (ezdxf.DXFError, ValueError, TypeError):
        pass  # an entity this version cannot hold


def drawing(seed, path):
    rng = random.Random(seed)
    version = "R12" if seed % 3 == 0 else rng.choice(["R2000", "R2007", "R2013"])
    doc = ezdxf.new(version, setup=True)
    layers = ["0"]
    for i in range(rng.randint(0, 8)):
        name = rng.choice(["L", "Wall", "部", "a b", "HID"]) + str(i)
        layer = doc.layers.add(name, color=rng.randint(1, 255), linetype=rng.choice(["Continuous", "DASHED",
                                                                                       "CENTER", "HIDDEN"]))
        if rng.random() < 0.15:
            layer.off()
        if rng.random() < 0.1:
            layer.freeze()
        layers.append(name)
    blocks = []
    for b in range(rng.randint(0, 4)):
        block = doc.blocks.new(name=f"B{b}", base_point=(rng.uniform(-5, 5), rng.uniform(-5, 5)))
        for _ in range(rng.randint(0, 6)):
            entity(block, rng, layers, blocks)
        blocks.append(f"B{b}")
    msp = doc.modelspace()
    for _ in range(rng.randint(0, 60)):
        entity(msp, rng, layers, blocks)
    doc.saveas(path, encoding="utf-8" if seed % 4 == 0 else "cp932")


def main():
    count, out = int(sys.argv[1]), sys.argv[2]
    for seed in range(count):
        drawing(seed, f"{out}/varied-{seed:04d}.dxf")


if __name__ == "__main__":
    main()
