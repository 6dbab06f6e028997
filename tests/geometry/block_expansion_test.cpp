/*
 * Tests that place block contents into the model. expandModelInserts copies the entities of each
 * visible model reference's block through the reference's base, scale and rotation.
 * expandBlockDefinitions handles nested references, dimension blocks and unreferenced blocks. Each
 * test builds a DrawingStore by hand, interning names into the store's own NameTable so that the
 * bname, layer and ltype handles match its entries. It then runs one or both passes and checks
 * what was appended to the model tables, with placedBlockDrawing giving the worked transform that
 * several tests reuse or alter.
 */
#include <gtest/gtest.h>

#include "geometry/block_expansion.h"
#include "point_matchers.h"

using namespace velmora;
using velmora::testing::pt;

namespace {

// Block definition with the given name and base; its layer and line type are fixed to BLKLAYER and
// BLKTYPE, so a test can see when a nested reference takes them over.
TBlockBlk block(NameTable& names, const std::u16string& name, TAcadPoint base = pt(0, 0)) {
    TBlockBlk b;
    b.name = names.intern(name);
    b.base = base;
    b.layer = names.intern(u"BLKLAYER");
    b.ltype = names.intern(u"BLKTYPE");
    return b;
}

// Reference to a block by name, on layer WALL with line type REFTYPE, colour 4, code67 1 and a +Z
// extrusion; these values let the tests tell inherited attributes from an entity's own.
TInsertBlk reference(NameTable& names, const std::u16string& name, TAcadPoint base, TAcadPoint scale = pt(1, 1, 1),
                     double rotate = 0) {
    TInsertBlk r;
    r.name = names.intern(name);
    r.base = base;
    r.scale = scale;
    r.rotate = rotate;
    r.layer = names.intern(u"WALL");
    r.ltype = names.intern(u"REFTYPE");
    r.color = 4;
    r.code67 = 1;
    r.code210 = pt(0, 0, 1);
    return r;
}

// Line owned by block bname; its line type is always OWN, so a copied line that shows REFTYPE
// proves the reference's line type was inherited.
TAcadLineBlk line(NameTable& names, const std::u16string& bname, TAcadPoint st, TAcadPoint ed,
                  const std::u16string& layer = u"A", SmallInt color = 1) {
    TAcadLineBlk l;
    l.bname = names.intern(bname);
    l.st = st;
    l.ed = ed;
    l.layer = names.intern(layer);
    l.ltype = names.intern(u"OWN");
    l.color = color;
    return l;
}

// The worked block: base (10, 0), a line, a circle, an arc and a text.
DrawingStore placedBlockDrawing() {
    DrawingStore s;
    s.blocks = {block(s.names, u"B", pt(10, 0))};
    s.blockLines = {line(s.names, u"B", pt(10, 0), pt(20, 0))};
    TCircleBlk c;
    c.bname = s.names.intern(u"B");
    c.center = pt(10, 0);
    c.hankei = 1;
    c.layer = s.names.intern(u"A");
    c.color = 1;
    s.blockCircles = {c};
    TArcBlk a;
    a.bname = s.names.intern(u"B");
    a.center = pt(10, 0);
    a.hankei = 1;
    a.st = 0;
    a.ed = 90;
    a.layer = s.names.intern(u"A");
    a.color = 1;
    s.blockArcs = {a};
    TTextBlk t;
    t.bname = s.names.intern(u"B");
    t.pt10 = pt(20, 0);
    t.pt11 = pt(20, 0);
    t.code40 = 2.5;
    t.code50 = 15;
    t.layer = s.names.intern(u"A");
    t.color = 1;
    s.blockTexts = {t};
    // A second copy of the text with mtflag set, so the test can check that a multi-line text
    // keeps its pt11.
    t.mtflag = true;
    s.blockTexts.push_back(t);
    // One reference at (100, 100), scaled by 2 in x and y and rotated by 90 degrees.
    s.modelInserts = {reference(s.names, u"B", pt(100, 100), pt(2, 2, 1), 90)};
    return s;
}

}  // namespace

TEST(ExpandModelInserts, PlacesLineCircleArcAndText) {
    DrawingStore s = placedBlockDrawing();
    expandModelInserts(s);

    ASSERT_EQ(s.modelLines.size(), 1u);
    // A point is taken relative to the block base, scaled, rotated, then offset by the reference
    // base: (10, 0) minus the base is (0, 0), so it lands on (100, 100).
    EXPECT_POINT_NEAR(s.modelLines[0].st, pt(100, 100), 1e-12L);
    // (20, 0) minus the base (10, 0) is (10, 0); scaled by 2 that is (20, 0), turned 90 degrees it
    // is (0, 20), and plus (100, 100) it is (100, 120).
    EXPECT_POINT_NEAR(s.modelLines[0].ed, pt(100, 120), 1e-12L);
    EXPECT_EQ(s.names[s.modelLines[0].bname], u"B");  // copied whole
    EXPECT_EQ(s.modelLines[0].code67, 1);    // from the reference

    ASSERT_EQ(s.modelCircles.size(), 1u);
    EXPECT_POINT_NEAR(s.modelCircles[0].center, pt(100, 100), 1e-12L);
    // Radius 1 times the scale 2.
    EXPECT_EQ(s.modelCircles[0].hankei, 2);

    ASSERT_EQ(s.modelArcs.size(), 1u);
    EXPECT_EQ(s.modelArcs[0].hankei, 2);
    // The arc angles shift by the reference rotation, so 0 to 90 becomes 90 to 180.
    EXPECT_EQ(s.modelArcs[0].st, 90);
    EXPECT_EQ(s.modelArcs[0].ed, 180);

    ASSERT_EQ(s.modelTexts.size(), 2u);
    EXPECT_POINT_NEAR(s.modelTexts[0].pt10, pt(100, 120), 1e-12L);
    EXPECT_POINT_NEAR(s.modelTexts[0].pt11, pt(100, 120), 1e-12L);
    // The text height 2.5 is scaled by 2, while the test expects the text angle of 15 to stay as
    // it was.
    EXPECT_EQ(s.modelTexts[0].code40, 5);
    EXPECT_EQ(s.modelTexts[0].code50, 15);
    EXPECT_EQ(s.modelTexts[1].pt11, pt(20, 0));  // a multi-line text keeps its direction
}

TEST(ExpandModelInserts, LayerAndColourInheritance) {
    DrawingStore s;
    // Layer WALL carries colour 6, which by-layer lines are expected to pick up.
    s.layers = {TLayer{u"WALL", 6, 0, u"CONTINUOUS", true, u""}};
    s.blocks = {block(s.names, u"B")};
    // The three lines differ only in layer and colour: one is on layer "0", one has colour 0, and
    // the third has neither and keeps its own attributes.
    s.blockLines = {line(s.names, u"B", pt(0, 0), pt(1, 0), u"0", 1), line(s.names, u"B", pt(0, 0), pt(1, 0), u"A", 0),
                    line(s.names, u"B", pt(0, 0), pt(1, 0), u"A", 1)};
    s.modelInserts = {reference(s.names, u"B", pt(0, 0))};
    expandModelInserts(s);

    ASSERT_EQ(s.modelLines.size(), 3u);
    // The layer-0 line and the colour-0 line both take the reference's layer and line type, and
    // the colour of the reference's layer.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.names[s.modelLines[i].layer], u"WALL");
        EXPECT_EQ(s.names[s.modelLines[i].ltype], u"REFTYPE");
        EXPECT_EQ(s.modelLines[i].color, 6) << "the colour of the reference's layer";
    }
    EXPECT_EQ(s.names[s.modelLines[2].layer], u"A");
    EXPECT_EQ(s.names[s.modelLines[2].ltype], u"OWN");
    EXPECT_EQ(s.modelLines[2].color, 1);

    // A missing reference layer is created by the colour lookup.
    s.modelLines.clear();
    // The reference now points at a layer absent from s.layers; the test expects colour 7 and a
    // new layer entry appended at the end.
    s.modelInserts[0].layer = s.names.intern(u"NEW");
    expandModelInserts(s);
    EXPECT_EQ(s.modelLines[0].color, 7);
    EXPECT_EQ(s.layers.back().Name, u"NEW");
}

TEST(ExpandModelInserts, SkipsInvisibleMissingAndCaseDifferentBlocks) {
    DrawingStore s = placedBlockDrawing();
    // code60 1 makes the only matching reference invisible, so no reference in this test reaches a
    // drawable block.
    s.modelInserts[0].code60 = 1;
    // Block names match case-sensitively, so "b" does not find block "B".
    s.modelInserts.push_back(reference(s.names, u"b", pt(0, 0)));
    s.modelInserts.push_back(reference(s.names, u"NOPE", pt(0, 0)));
    s.blockLines.push_back(line(s.names, u"B ", pt(0, 0), pt(1, 1)));  // trailing blank: another block
    expandModelInserts(s);
    EXPECT_TRUE(s.modelLines.empty());
    EXPECT_TRUE(s.modelTexts.empty());
}

// A block named by a dimension is copied into the model as it stands: the test expects its base
// (50, 50) to play no part in the coordinates.
TEST(ExpandBlockDefinitions, DimensionBlockCopiedUnplacedWithSolidTriangle) {
    DrawingStore s;
    s.blocks = {block(s.names, u"*D1", pt(50, 50))};
    s.blockLines = {line(s.names, u"*D1", pt(1, 2), pt(3, 4))};
    TCircleBlk circle;
    circle.bname = s.names.intern(u"*D1");
    s.blockCircles = {circle};
    TSolidBlk solid;
    solid.bname = s.names.intern(u"*D1");
    solid.layer = s.names.intern(u"S");
    solid.color = 2;
    solid.p1 = pt(0, 0);
    solid.p2 = pt(1, 0);
    solid.p3 = pt(0, 1);
    // p4 lies away from the triangle, and no expected line touches it.
    solid.p4 = pt(9, 9);
    s.blockSolids = {solid};
    TTextBlk text;
    text.bname = s.names.intern(u"*D1");
    text.pt10 = pt(5, 5);
    s.blockTexts = {text};
    s.dimensions.resize(1);
    s.dimensions[0].dimblkName = s.names.intern(u"*D1");
    expandBlockDefinitions(s);

    // The one copied line comes first, then the three triangle edges of the solid: p1 to p2, p2 to
    // p3, and p3 back to p1.
    ASSERT_EQ(s.modelLines.size(), 4u);
    EXPECT_EQ(s.modelLines[0].st, pt(1, 2));
    EXPECT_EQ(s.modelLines[0].ed, pt(3, 4));
    EXPECT_EQ(s.modelLines[1].st, pt(0, 0));
    EXPECT_EQ(s.modelLines[2].st, pt(1, 0));
    EXPECT_EQ(s.modelLines[3].st, pt(0, 1));
    EXPECT_EQ(s.modelLines[3].ed, pt(0, 0));
    EXPECT_EQ(s.names[s.modelLines[3].layer], u"S");
    EXPECT_EQ(s.names[s.modelLines[3].bname], u"*D1");
    // The dimension block's circle is not copied by this pass.
    EXPECT_TRUE(s.modelCircles.empty());
    ASSERT_EQ(s.modelTexts.size(), 1u);
    EXPECT_EQ(s.modelTexts[0].pt10, pt(5, 5));
}

TEST(ExpandBlockDefinitions, NestedBlockPlacedByBothReferences) {
    DrawingStore s;
    TBlockBlk outer = block(s.names, u"OUTER");
    // OUTER holds a reference to INNER at (10, 0), turned 90 degrees; dimBlkName names the owning
    // block.
    outer.InsertAry = {reference(s.names, u"INNER", pt(10, 0), pt(1, 1, 1), 90)};
    outer.InsertAry[0].dimBlkName = s.names.intern(u"OUTER");
    s.blocks = {outer, block(s.names, u"INNER")};
    s.blockLines = {line(s.names, u"INNER", pt(0, 0), pt(1, 0))};
    s.modelInserts = {reference(s.names, u"OUTER", pt(100, 0))};
    s.modelInserts[0].code60 = 1;  // not expanded itself, but still places the nested reference
    expandBlockDefinitions(s);

    ASSERT_EQ(s.blockInserts.size(), 1u);
    // The nested base (10, 0) is offset by the model reference at (100, 0), which gives (110, 0).
    EXPECT_POINT_NEAR(s.blockInserts[0].base, pt(110, 0), 1e-12L);
    EXPECT_EQ(s.blockInserts[0].rotate, 90);
    EXPECT_EQ(s.blockInserts[0].code67, 1);
    ASSERT_EQ(s.modelLines.size(), 1u);
    EXPECT_POINT_NEAR(s.modelLines[0].st, pt(110, 0), 1e-12L);
    // INNER's line (0, 0)-(1, 0), turned 90 degrees, becomes (0, 0)-(0, 1) and is then offset to
    // (110, 0)-(110, 1).
    EXPECT_POINT_NEAR(s.modelLines[0].ed, pt(110, 1), 1e-12L);
}

TEST(ExpandBlockDefinitions, UnreferencedAndAnonymousBlocksGiveUnplacedCopies) {
    DrawingStore s;
    TBlockBlk anon = block(s.names, u"*U1");
    TInsertBlk nested = reference(s.names, u"INNER", pt(5, 5));
    // Layer "0" on the nested reference is what lets it inherit the owning block's layer and line
    // type.
    nested.layer = s.names.intern(u"0");
    nested.dimBlkName = s.names.intern(u"*U1");
    anon.InsertAry = {nested};
    s.blocks = {anon, block(s.names, u"INNER")};
    s.blockLines = {line(s.names, u"INNER", pt(0, 0), pt(1, 0))};
    // *U1 has no model reference, so its nested reference is placed with no outer transform, at
    // its own base (5, 5).
    expandBlockDefinitions(s);
    ASSERT_EQ(s.blockInserts.size(), 1u);
    EXPECT_EQ(s.names[s.blockInserts[0].layer], u"BLKLAYER");  // inherits from the owning block
    EXPECT_EQ(s.names[s.blockInserts[0].ltype], u"BLKTYPE");
    ASSERT_EQ(s.modelLines.size(), 1u);
    EXPECT_POINT_NEAR(s.modelLines[0].st, pt(5, 5), 1e-12L);

    // With dimensions in the drawing, a reference nested in an anonymous
    // block that is no dimension block is not drawn.
    DrawingStore d = s;
    d.modelLines.clear();
    d.blockInserts.clear();
    // The only dimension names *D9, so *U1 is an anonymous block that is no dimension block.
    d.dimensions.resize(1);
    d.dimensions[0].dimblkName = d.names.intern(u"*D9");
    expandBlockDefinitions(d);
    // The nested reference is still recorded in blockInserts, even though nothing is drawn from
    // it.
    EXPECT_EQ(d.blockInserts.size(), 1u);
    EXPECT_TRUE(d.modelLines.empty());
}

TEST(ExpandBlockDefinitions, SelfAndMutualReferencesStopAfterOneNestedLevel) {
    DrawingStore s;
    TBlockBlk self = block(s.names, u"SELF");
    self.InsertAry = {reference(s.names, u"SELF", pt(1, 0))};
    TBlockBlk ping = block(s.names, u"PING");
    ping.InsertAry = {reference(s.names, u"PONG", pt(0, 1))};
    TBlockBlk pong = block(s.names, u"PONG");
    pong.InsertAry = {reference(s.names, u"PING", pt(0, 1))};
    s.blocks = {self, ping, pong};
    s.blockLines = {line(s.names, u"SELF", pt(0, 0), pt(1, 0)), line(s.names, u"PING", pt(0, 0), pt(0, 1)),
                    line(s.names, u"PONG", pt(0, 0), pt(2, 2))};
    s.modelInserts = {reference(s.names, u"SELF", pt(0, 0)), reference(s.names, u"PING", pt(0, 0))};
    expandModelInserts(s);
    expandBlockDefinitions(s);

    // Each model reference draws its block once and the nested block once
    // more; PONG is not referenced from the model, yet "referenced" is set,
    // so its nested PING is not copied unplaced.
    EXPECT_EQ(s.blockInserts.size(), 2u);
    // Two lines come from expanding the SELF and PING model references, and two more from their
    // nested SELF and PONG references.
    EXPECT_EQ(s.modelLines.size(), 4u);
}
