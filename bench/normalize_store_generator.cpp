/*
 * Builds a synthetic DrawingStore for a normalisation benchmark, sized by NormalizeLoad.
 * makeNormalizeStore fills it in a fixed order: model polylines with their vertices, then
 * alternating arcs and circles, then blocks whose entities cycle through circles, arcs and lines,
 * then inserts that refer to those blocks, and finally one layer "0". Every layer and block name
 * goes through the store's names table, so a repeated name shares one handle.
 */
#include "bench/normalize_store_generator.h"

#include <string>

namespace velmora::bench {

namespace {

// Block names are ASCII, so widening each char gives the UTF-16 text; 12 becomes BLOCK12.
std::u16string blockName(int i) {
    std::string s = "BLOCK" + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

void addPolylines(DrawingStore& s, const NormalizeLoad& load) {
    s.modelLwps.resize(load.polylines);
    // Each vertex is pushed rather than placed, so reserving polylines × verticesPerPolyline
    // entries up front (1000 × 8 = 8000) avoids regrowth. The cast makes the product a size_t
    // multiplication.
    s.modelLwpVertices.reserve(static_cast<std::size_t>(load.polylines) * load.verticesPerPolyline);
    for (int p = 0; p < load.polylines; ++p) {
        TLwpBlk& lwp = s.modelLwps[p];
        // A polyline's ihand is its index, and every one of its vertices carries that same value
        // as its first field, which ties the vertices to their polyline.
        lwp.ihand = p;
        lwp.layer = s.names.intern(u"0");
        lwp.color = 7;
        lwp.code70 = (p % 2) ? 1 : 0;
        lwp.code210 = TAcadPoint{0, 0, 1};
        for (int v = 0; v < load.verticesPerPolyline; ++v) {
            // Odd vertices get bulge 0.4 and even ones 0, so each polyline mixes straight and
            // curved segments.
            double bulge = (v % 2) ? 0.4 : 0;
            s.modelLwpVertices.push_back(TLwpVer{p, TAcadPoint{v * 1.0L, p * 1.0L, 0}, bulge});
        }
    }
}

void addCurves(DrawingStore& s, const NormalizeLoad& load) {
    // Odd i gives an arc and even i a circle. All of them have extrusion (0,0,-1) and centres 3
    // units apart. Arc angles wrap at 360, so i = 301 gives st 301 and ed 41.
    const TAcadPoint down{0, 0, -1};
    for (int i = 0; i < load.curves; ++i) {
        TAcadPoint center{i * 3.0L, 0, 0};
        if (i % 2) {
            TArcBlk& a = s.modelArcs.emplace_back();
            a.center = center;
            a.hankei = 1;
            a.st = i % 360;
            a.ed = (i + 100) % 360;
            a.code210 = down;
            a.layer = s.names.intern(u"ARCS");
        } else {
            TCircleBlk& c = s.modelCircles.emplace_back();
            c.center = center;
            c.hankei = 1;
            c.code210 = down;
            c.layer = s.names.intern(u"CIRCLES");
        }
    }
}

void addBlocks(DrawingStore& s, const NormalizeLoad& load) {
    for (int b = 0; b < load.blocks; ++b) {
        std::u16string name = blockName(b);
        TBlockBlk& block = s.blocks.emplace_back();
        block.name = s.names.intern(name);
        block.layer = s.names.intern(u"0");
        for (int e = 0; e < load.entitiesPerBlock; ++e) {
            TAcadPoint p{e * 1.0L, b * 1.0L, 0};
            // The kind cycles with e % 5: 0 gives a circle, 1 an arc, and 2 to 4 a line, so three
            // of every five entities are lines.
            switch (e % 5) {
            case 0: {
                TCircleBlk& c = s.blockCircles.emplace_back();
                c.bname = s.names.intern(name);
                c.center = p;
                c.hankei = 0.5;
                c.layer = s.names.intern(u"0");
                c.code210 = TAcadPoint{0, 0, 1};
                break;
            }
            case 1: {
                TArcBlk& a = s.blockArcs.emplace_back();
                a.bname = s.names.intern(name);
                a.center = p;
                a.hankei = 0.5;
                a.ed = 90;
                a.layer = s.names.intern(u"PARTS");
                a.color = 0;
                a.code210 = TAcadPoint{0, 0, 1};
                break;
            }
            default: {
                TAcadLineBlk& l = s.blockLines.emplace_back();
                l.bname = s.names.intern(name);
                l.st = p;
                l.ed = TAcadPoint{p.x + 1, p.y + 1, 0};
                l.layer = s.names.intern(u"PARTS");
                l.color = 3;
                l.code210 = TAcadPoint{0, 0, 1};
            }
            }
        }
    }
    for (int r = 0; r < load.references; ++r) {
        TInsertBlk& ref = s.modelInserts.emplace_back();
        // References take the blocks in turn by r % load.blocks, so load.blocks must be positive
        // whenever references is. With r = 7 and 3 blocks, the reference names BLOCK1, sits at
        // (70,35) and is rotated by 7.
        ref.name = s.names.intern(blockName(r % load.blocks));
        ref.base = TAcadPoint{r * 10.0L, r * 5.0L, 0};
        ref.scale = TAcadPoint{2, 2, 1};
        ref.rotate = r % 360;
        ref.layer = s.names.intern(u"REFS");
        ref.code210 = TAcadPoint{0, 0, 1};
    }
}

}  // namespace

DrawingStore makeNormalizeStore(const NormalizeLoad& load) {
    DrawingStore s;
    addPolylines(s, load);
    addCurves(s, load);
    addBlocks(s, load);
    // Layer "0" is added last; until then entities name it only through the interned handle.
    s.layers.push_back(defaultLayer(u"0"));
    return s;
}

}  // namespace velmora::bench
