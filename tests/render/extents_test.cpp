/*
 * Tests bounding-box computation for a drawing store: computeExtents over lines, circles, arcs and
 * texts with their visibility rules, and the helpers arcBounds, textBounds, rotateAboutOrigin and
 * splitParagraphs. Small builders make rows with interned layer names and texts with a height.
 * expectBox compares x and y to 1e-9 and requires both z values to be exactly zero, so extents are
 * flat whatever the rows' z.
 */
#include "render/extents.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;

TAcadPoint pt(Extended x, Extended y, Extended z = 0) { return TAcadPoint{x, y, z}; }

// The layer handle comes from names, so the row must go into the store whose table interned it.
TAcadLineBlk line(NameTable& names, TAcadPoint a, TAcadPoint b, std::u16string_view layer = u"0") {
    TAcadLineBlk l;
    l.st = a;
    l.ed = b;
    l.layer = names.intern(layer);
    return l;
}

// code41 and code44 are fixed at 1, leaving only the string and height to vary from test to test.
TTextBlk text(std::u16string s, double height) {
    TTextBlk t;
    t.str = std::move(s);
    t.code40 = height;
    t.code41 = 1;
    t.code44 = 1;
    return t;
}

void expectBox(const DrawingExtents& e, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(static_cast<double>(e.min.x), x0, 1e-9);
    EXPECT_NEAR(static_cast<double>(e.min.y), y0, 1e-9);
    EXPECT_NEAR(static_cast<double>(e.max.x), x1, 1e-9);
    EXPECT_NEAR(static_cast<double>(e.max.y), y1, 1e-9);
    EXPECT_EQ(e.min.z, 0);
    EXPECT_EQ(e.max.z, 0);
}

TEST(ComputeExtents, OneLineGivesItsBoxWithZeroZ) {
    DrawingStore store;
    store.modelLines.push_back(line(store.names, pt(5, 1, 3), pt(2, 7, -4)));
    computeExtents(store);
    // The endpoints' z of 3 and -4 are dropped; the box is x 2 to 5, y 1 to 7.
    expectBox(store.drawingExtents, 2, 1, 5, 7);
}

TEST(ComputeExtents, HiddenPaperSpaceAndInvisibleRowsDoNotCount) {
    DrawingStore store;
    // The fifth field is the layer's visibility; "off" is switched off.
    store.layers.push_back(TLayer{u"off", 7, 0, u"CONTINUOUS", false, u""});
    store.layers.push_back(TLayer{u"on", 7, 0, u"CONTINUOUS", true, u""});
    store.modelLines.push_back(line(store.names, pt(0, 0), pt(1, 1), u"on"));
    store.modelLines.push_back(line(store.names, pt(-50, -50), pt(0, 0), u"off"));
    TAcadLineBlk paper = line(store.names, pt(90, 90), pt(0, 0), u"on");
    paper.code67 = 1;
    store.modelLines.push_back(paper);
    TAcadLineBlk hidden = line(store.names, pt(80, 0), pt(0, 0), u"on");
    hidden.code60 = 1;
    store.modelLines.push_back(hidden);
    TAcadLineBlk converted = line(store.names, pt(70, 0), pt(0, 0), u"on");
    converted.code67 = -1;
    store.modelLines.push_back(converted);
    store.modelLines.push_back(line(store.names, pt(0, 0), pt(3, -2), u"not in the table"));
    computeExtents(store);
    // Only the "on" line and the line whose layer is missing from the table count; the off layer,
    // code67 of 1 or -1 and code60 of 1 are left out.
    expectBox(store.drawingExtents, 0, -2, 3, 1);
}

TEST(ComputeExtents, TextsCountOnlyWhenNothingElseDoes) {
    DrawingStore store;
    store.modelTexts.push_back(text(u"AB", 10));
    store.modelTexts.back().pt10 = pt(1000, 1000);
    store.modelLines.push_back(line(store.names, pt(0, 0), pt(1, 1)));
    computeExtents(store);
    // The text far out at 1000 is ignored because a line exists.
    expectBox(store.drawingExtents, 0, 0, 1, 1);

    store.modelLines.clear();
    store.modelTexts.back().code70 = 1;  // invisible attributes still count here
    computeExtents(store);
    // The box is that of the same text from textBounds, shifted by pt10 (1000, 1000).
    expectBox(store.drawingExtents, 1000, 1000, 1000 + 24.17106781186548, 1017.1);
}

TEST(ComputeExtents, EmptyDrawingResetsToZero) {
    DrawingStore store;
    store.drawingExtents.min = pt(1, 2, 3);
    store.drawingExtents.max = pt(4, 5, 6);
    // An earlier box is replaced, not merged with.
    computeExtents(store);
    expectBox(store.drawingExtents, 0, 0, 0, 0);
}

TEST(ComputeExtents, CirclesAndArcsUseTheirBoxes) {
    DrawingStore store;
    TCircleBlk c;
    c.center = pt(10, 10);
    c.hankei = 2;
    store.modelCircles.push_back(c);
    TArcBlk a;
    a.center = pt(0, 0);
    a.hankei = 1;
    a.st = 0;
    a.ed = 90;
    store.modelArcs.push_back(a);
    computeExtents(store);
    // The arc's angles are degrees: radius 1 from 0 to 90 gives x 0 to 1, and the circle gives 8
    // to 12. The minimum x is cos(pi/2), a tiny positive value, not exact zero.
    expectBox(store.drawingExtents, std::cos(kPi / 2), 0, 12, 12);
}

TEST(ArcBounds, ArcThroughAngleZero) {
    // arcBounds takes radians; from 350 to 10 degrees the arc passes angle 0, so max x reaches the
    // radius exactly.
    const Box b = arcBounds(pt(0, 0), 1, 350 * kPi / 180, 10 * kPi / 180);
    EXPECT_NEAR(static_cast<double>(b.min.x), std::cos(10 * kPi / 180), 1e-12);
    EXPECT_EQ(b.max.x, 1);
    EXPECT_NEAR(static_cast<double>(b.min.y), -std::sin(10 * kPi / 180), 1e-12);
    EXPECT_NEAR(static_cast<double>(b.max.y), std::sin(10 * kPi / 180), 1e-12);
}

TEST(ArcBounds, QuarterFromZeroAndFullTurns) {
    Box b = arcBounds(pt(0, 0), 1, 0, kPi / 2);
    EXPECT_EQ(b.max.x, 1);  // the start is exactly 0
    EXPECT_EQ(b.max.y, 1);
    EXPECT_NEAR(static_cast<double>(b.min.x), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(b.min.y), 0, 1e-15);

    b = arcBounds(pt(5, 5), 2, 1, 1);  // equal angles: a full turn
    EXPECT_EQ(b.min.x, 3);
    EXPECT_EQ(b.min.y, 3);
    EXPECT_EQ(b.max.x, 7);
    EXPECT_EQ(b.max.y, 7);

    b = arcBounds(pt(0, 0), 1, kPi / 4, 3 * kPi / 4);  // over the top only
    // The arc passes 90 degrees, so max y is exactly the radius; its endpoints at 45 and 135
    // degrees give min y and max x.
    EXPECT_EQ(b.max.y, 1);
    EXPECT_NEAR(static_cast<double>(b.min.y), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(static_cast<double>(b.max.x), std::sqrt(0.5), 1e-12);
}

TEST(TextBounds, LeftTextOnItsBaseline) {
    const Box b = textBounds(text(u"AB", 10));
    // With pt10 at its default origin, a left-aligned text starts at 0, 0.
    EXPECT_EQ(b.min.x, 0);
    EXPECT_EQ(b.min.y, 0);
    EXPECT_NEAR(static_cast<double>(b.max.x), 24.171067811865476, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.max.y), 17.1, 1e-9);
}

TEST(TextBounds, JustifiedTextUsesTheSecondPoint) {
    TTextBlk t = text(u"AB", 10);
    t.pt10 = pt(100, 100);
    t.pt11 = pt(0, 0);
    t.code72 = 2;  // right: shifted by the whole width
    t.code73 = 3;  // top
    const Box b = textBounds(t);
    // c2 = B + 2 * (-17.1, 0.86); c0 is h away at -45 degrees from c2.
    EXPECT_NEAR(static_cast<double>(b.min.x), -34.2, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.max.x), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(b.min.y), 1.72 - 10 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(static_cast<double>(b.max.y), 1.72, 1e-9);
}

TEST(TextBounds, TwoParagraphMtext) {
    // "\\P" splits two paragraphs; code41 of 40 sets the width to 40, and the box hangs down from
    // the insertion point to -9.3.
    TTextBlk t = text(u"A\\PB", 2.5);
    t.mtflag = true;
    t.code41 = 40;
    t.code71 = 1;
    const Box b = textBounds(t);
    EXPECT_NEAR(static_cast<double>(b.min.x), 0, 1e-12);
    EXPECT_NEAR(static_cast<double>(b.max.x), 40, 1e-12);
    EXPECT_NEAR(static_cast<double>(b.min.y), -9.3, 1e-12);
    EXPECT_NEAR(static_cast<double>(b.max.y), 0, 1e-12);
}

TEST(RotateAboutOrigin, QuarterTurnAndZero) {
    const TAcadPoint r = rotateAboutOrigin(pt(1, 0, 5), kPi / 2);
    EXPECT_NEAR(static_cast<double>(r.x), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.y), 1, 1e-15);
    // Only x and y turn; z is kept.
    EXPECT_EQ(r.z, 5);
    const TAcadPoint p = pt(0.1L, 1e-300L, 7);
    // A zero angle must give back the point bit for bit, even a tiny y.
    EXPECT_EQ(rotateAboutOrigin(p, 0), p);
    // A half turn is checked in three quadrants and on the negative y axis.
    for (TAcadPoint q : {pt(-2, 3), pt(-2, -3), pt(2, -3), pt(0, -3)}) {
        const TAcadPoint turned = rotateAboutOrigin(q, kPi);
        EXPECT_NEAR(static_cast<double>(turned.x), static_cast<double>(-q.x), 1e-12);
        EXPECT_NEAR(static_cast<double>(turned.y), static_cast<double>(-q.y), 1e-12);
    }
}

TEST(SplitParagraphs, SeparatorsTrailingEmptyAndBraces) {
    // The list starts with a stale entry, so each call must replace its contents.
    std::vector<std::u16string> list{u"stale"};
    // A trailing break gives no empty last paragraph, while leading breaks do give empty ones.
    EXPECT_EQ(splitParagraphs(u"A\\PB\\P", list), 2);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"A", u"B"}));
    // The brace after the break is dropped, leaving one paragraph.
    EXPECT_EQ(splitParagraphs(u"{\\fArial;A}\\P}", list), 1);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"{\\fArial;A}"}));
    // "^J" and a lowercase "\\p" also break.
    EXPECT_EQ(splitParagraphs(u"a^Jb\\pc d", list), 3);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"b", u"c d"}));
    EXPECT_EQ(splitParagraphs(u"", list), 0);
    EXPECT_EQ(splitParagraphs(u"\\P\\Px", list), 3);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"", u"", u"x"}));
}

TEST(SplitParagraphs, QuotedPieces) {
    std::vector<std::u16string> list;
    EXPECT_EQ(splitParagraphs(u"\"a\\Pb\"\\Pc", list), 2);  // a break inside quotes does not split
    // Inside quotes the break becomes a CR and the quotes themselves are dropped.
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a\rb", u"c"}));
    // A doubled quote gives one quote, and text after the closing quote starts a new piece.
    EXPECT_EQ(splitParagraphs(u"\"say \"\"hi\"\"\"rest", list), 2);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"say \"hi\"", u"rest"}));
    // A quote that is never closed runs to the end.
    EXPECT_EQ(splitParagraphs(u"\"open", list), 1);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"open"}));
}

}  // namespace
}  // namespace velmora
