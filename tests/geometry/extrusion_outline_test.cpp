/*
 * Tests that map entities with a non-+Z extrusion into world coordinates, and that replace faces,
 * leaders, solids and splines with their outlines as lines in modelLines. For a -Z extrusion the
 * mapping negates x, keeps y, applies to invisible entities too, and leaves code210 as it was. The
 * outline passes skip invisible records and copy the source's layer onto each line.
 */
#include <gtest/gtest.h>

#include "geometry/extrusion_conversion.h"
#include "geometry/outline_conversion.h"
#include "point_matchers.h"

using namespace velmora;
using velmora::testing::pt;

TEST(ConvertLineExtrusion, MapsNonPlusZLinesVisibleOrNot) {
    DrawingStore s;
    s.modelLines.resize(3);
    s.modelLines[0].st = pt(1, 2, 0);
    s.modelLines[0].ed = pt(3, 4, 0);
    s.modelLines[0].code210 = pt(0, 0, -1);
    s.modelLines[1] = s.modelLines[0];
    s.modelLines[1].code60 = 1;
    s.modelLines[2] = s.modelLines[0];
    // A +Z line is left untouched.
    s.modelLines[2].code210 = pt(0, 0, 1);
    convertLineExtrusion(s);
    for (int i = 0; i < 2; ++i) {
        // With -Z, (1, 2) maps to (-1, 2) and (3, 4) to (-3, 4), for the visible line and the
        // invisible one alike.
        EXPECT_POINT_NEAR(s.modelLines[i].st, pt(-1, 2, 0), 1e-15L);
        EXPECT_POINT_NEAR(s.modelLines[i].ed, pt(-3, 4, 0), 1e-15L);
        EXPECT_EQ(s.modelLines[i].code210, pt(0, 0, -1));
    }
    EXPECT_EQ(s.modelLines[2].st, pt(1, 2, 0));
}

TEST(ConvertTextExtrusion, MirroredTextTurnsTo180) {
    DrawingStore s;
    TTextBlk& t = s.modelTexts.emplace_back();
    t.pt10 = pt(5, 2, 0);
    t.pt11 = pt(6, 2, 0);
    t.code50 = 0;
    t.code210 = pt(0, 0, -1);
    // The invisible text is mapped too.
    t.code60 = 1;
    convertTextExtrusion(s);
    EXPECT_POINT_NEAR(s.modelTexts[0].pt10, pt(-5, 2, 0), 1e-15L);
    EXPECT_POINT_NEAR(s.modelTexts[0].pt11, pt(-6, 2, 0), 1e-15L);
    // Mirroring in x turns the angle 0 into 180.
    EXPECT_DOUBLE_EQ(s.modelTexts[0].code50, 180);
}

TEST(ConvertFaces, ClosedOutlineOfTheGivenCorners) {
    DrawingStore s;
    TFaceBlk face;
    face.pt[0] = pt(0, 0, 1);
    face.pt[1] = pt(1, 0, 1);
    face.pt[2] = pt(1, 1, 1);
    face.pt[3] = pt(0, 1, 1);
    // count is the number of corners drawn; the outline closes back to the first corner.
    face.count = 3;
    face.code67 = 1;
    face.code70 = 15;  // invisible-edge flags do not hide edges
    face.layer = s.names.intern(u"F");
    face.bname = s.names.intern(u"X");
    s.faces = {face};
    face.count = 4;
    s.faces.push_back(face);
    // count 0 draws nothing.
    face.count = 0;
    s.faces.push_back(face);
    face.count = 9;  // more corners than the record holds: the four it has
    s.faces.push_back(face);
    face.code60 = 1;
    // An invisible copy of the count-9 face, which draws nothing.
    s.faces.push_back(face);
    convertFaces(s);
    // 3 triangle edges, 4 quad edges, and 4 more for count 9, capped at the four corners; count 0
    // and the invisible face add none.
    ASSERT_EQ(s.modelLines.size(), 3u + 4u + 4u);
    EXPECT_EQ(s.modelLines[2].st, pt(1, 1, 1));
    // The last triangle edge closes from the third corner back to the first.
    EXPECT_EQ(s.modelLines[2].ed, pt(0, 0, 1));
    EXPECT_EQ(s.modelLines[6].ed, pt(0, 0, 1));
    EXPECT_EQ(s.modelLines[0].code67, 1);
    EXPECT_EQ(s.names[s.modelLines[0].layer], u"F");
    // code67 and the layer reach the lines, but the face's block name X does not.
    EXPECT_TRUE(s.modelLines[0].bname == kEmptyName);
}

TEST(ConvertLeaders, SegmentsAndHook) {
    DrawingStore s;
    TLeaderBlk l;
    l.p1 = pt(0, 0);
    l.p2 = pt(10, 10);
    l.p3 = pt(20, 10);
    // code76 is the number of vertices used among p1 to p3, and code41 is the length of a hook
    // added along x after the last vertex.
    l.code76 = 3;
    l.code41 = 5;
    l.bname = s.names.intern(u"LB");
    l.layer = s.names.intern(u"LL");
    s.leaders = {l};
    l.code76 = 2;
    l.code41 = 0;
    s.leaders.push_back(l);
    l.code41 = -3;
    s.leaders.push_back(l);
    l.code76 = 1;
    // A single vertex draws nothing.
    s.leaders.push_back(l);
    convertLeaders(s);

    // Three vertices with a hook give two segments and the hook; two vertices without a hook give
    // one segment; two vertices with hook -3 give one segment and the hook.
    ASSERT_EQ(s.modelLines.size(), 3u + 1u + 2u);
    EXPECT_EQ(s.modelLines[0].ed, pt(10, 10));
    EXPECT_EQ(s.modelLines[1].st, pt(10, 10));
    EXPECT_EQ(s.modelLines[1].ed, pt(20, 10));
    EXPECT_EQ(s.modelLines[2].st, pt(20, 10));
    // The hook runs from the last vertex (20, 10) by 5 along x.
    EXPECT_POINT_NEAR(s.modelLines[2].ed, pt(25, 10), 0);
    EXPECT_EQ(s.names[s.modelLines[2].bname], u"LB");
    EXPECT_EQ(s.names[s.modelLines[2].layer], u"LL");
    EXPECT_POINT_NEAR(s.modelLines[5].ed, pt(7, 10), 0);  // negative hook to the left
}

TEST(ConvertSolidsAndSplines, TriangleAndControlPolygon) {
    DrawingStore s;
    TSolidBlk solid;
    solid.p1 = pt(0, 0);
    solid.p2 = pt(4, 0);
    solid.p3 = pt(0, 3);
    solid.p4 = pt(4, 3);
    s.modelSolids = {solid};
    solid.code60 = 1;
    // An invisible copy of the solid.
    s.modelSolids.push_back(solid);
    convertSolids(s);
    // Only the visible solid is drawn, as the triangle p1, p2, p3 closed back to p1; p4 is not
    // used.
    ASSERT_EQ(s.modelLines.size(), 3u);
    EXPECT_EQ(s.modelLines[2].st, pt(0, 3));
    EXPECT_EQ(s.modelLines[2].ed, pt(0, 0));

    DrawingStore t;
    TSplineBlk spline;
    // Bits 8 and 2 together, on four control points.
    spline.code70 = 8 | 2;
    spline.code10Ary = {pt(0, 0), pt(1, 1), pt(2, 0), pt(3, 1)};
    t.splines = {spline};
    spline.code70 = 2;
    t.splines.push_back(spline);
    spline.code70 = 8;
    spline.code10Ary.resize(1);
    t.splines.push_back(spline);
    convertSplines(t);
    // Only the first spline gives lines, its three control-polygon edges; the one without bit 8
    // and the one-point spline add none.
    ASSERT_EQ(t.modelLines.size(), 3u);
    EXPECT_EQ(t.modelLines[2].st, pt(2, 0));
    EXPECT_EQ(t.modelLines[2].ed, pt(3, 1));
}
