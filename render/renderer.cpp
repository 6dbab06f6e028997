/*
 * Draws a drawing store's model-space lines, circles and arcs onto a canvas, then its texts unless
 * thinning. renderDrawing fits the drawing's width and height to the bitmap as a units-per-pixel
 * scale and derives the drawing-space window the canvas shows. It packs these into one RenderPass
 * that every draw step reads. Each step skips rows that are hidden, in paper space, thinned out or
 * barred by the layer rules. It turns the remaining points into pixels by offsetting from the view
 * centre, dividing by the scale and rounding.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>

#include "geometry/float_checks.h"
#include "geometry/plane_geometry.h"
#include "platform/errors.h"
#include "render/pen_resolution.h"
#include "render/render_pass.h"
#include "render/text_step.h"

namespace velmora {

namespace {

// 0.01 degree: an arc whose end pixels coincide but that sweeps more than
// this is a dot, not a full circle.
constexpr double kDotSweep = 0.00017453292519943296;

// Pixel offsets beyond this are held at it, far outside any bitmap but safe
// to add and subtract.
constexpr long long kPixelReach = 1LL << 30;

// roundToInt's rounding (nearest, halves to even; FloatingPointError when the
// value is not finite or beyond 64 bits), by llrint: nearbyint saves and
// restores the floating-point environment on every call, which took more
// than half of the time of drawing a line.
long long roundPixels(Extended v) {
    constexpr Extended kLimit = 9223372036854775807.0L;
    // The negated test also catches NaN, which fails both comparisons.
    if (!(v > -kLimit && v < kLimit)) throw FloatingPointError("invalid floating point operation");
    return std::llrint(v);
}

int pixelOffset(Extended quotient) {
    // Clamping to 2^30 keeps pixelCenter plus the offset inside int even for points far off the
    // canvas.
    return static_cast<int>(std::clamp(roundPixels(quotient), -kPixelReach, kPixelReach));
}

void applyPen(Canvas& canvas, TColor color, int width, TPenStyle style) {
    // Only pen properties that differ from the canvas's current ones are set.
    if (canvas.penWidth() != width) canvas.setPenWidth(width);
    if (canvas.penColor() != color) canvas.setPenColor(color);
    if (canvas.penStyle() != style) canvas.setPenStyle(style);
}

double radians(double degrees) { return roundToDouble(degrees * kDegToRad); }

double unitsPerPixelFor(double drawingWidth, double drawingHeight, int bitmapWidth,
                        int bitmapHeight, double fillRatio) {
    double upp = 1;
    // A drawing without positive width and height keeps a scale of 1 before the fill ratio is
    // applied.
    if (drawingWidth > 0 && drawingHeight > 0) {
        // A zero bitmap side divides by zero and raises, like every other division.
        const Extended drawingShape = static_cast<Extended>(drawingHeight) / drawingWidth;
        const Extended bitmapShape = checkedDivide(bitmapHeight, bitmapWidth);
        // The side that fills the bitmap first decides: a 100 x 50 drawing on 200 x 200 pixels is
        // wider in shape, so 100 / 200 = 0.5, and a fill ratio of 0.8 makes 0.625 units per pixel.
        upp = drawingShape > bitmapShape ? roundToDouble(checkedDivide(drawingHeight, bitmapHeight))
                                         : roundToDouble(checkedDivide(drawingWidth, bitmapWidth));
    }
    return roundToDouble(checkedDivide(upp, fillRatio));
}

Box viewWindowOf(const TAcadPoint& c, int bitmapWidth, int bitmapHeight, double upp) {
    // The window reaches half the bitmap, in drawing units, on each side of the centre.
    const Extended halfW = bitmapWidth * static_cast<Extended>(upp) / 2;
    const Extended halfH = bitmapHeight * static_cast<Extended>(upp) / 2;
    return Box{TAcadPoint{c.x - halfW, c.y - halfH, 0}, TAcadPoint{c.x + halfW, c.y + halfH, 0}};
}

template <class Row>
bool shown(const Row& row) {
    // Rows with a nonzero code60 or code67 are never drawn.
    return row.code60 == 0 && row.code67 == 0;
}

// With thinOut every odd-indexed row is skipped, so about half of each kind is drawn.
bool thinnedOut(const RenderPass& pass, std::size_t index) { return pass.thinOut && index % 2 != 0; }

// Whether the pass was given up, looked at every 4096 rows.
void checkEvery4096(const RenderPass& pass, std::size_t index) {
    // Index 0 is checked too, so a pass can be given up before its first row.
    if ((index & 4095) == 0) pass.giveUp.check();
}

void drawLines(const RenderPass& pass) {
    const auto& lines = pass.store.modelLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        checkEvery4096(pass, i);
        const TAcadLineBlk& line = lines[i];
        if (thinnedOut(pass, i) || !shown(line)) continue;
        // The window test runs only without a layer restriction, on a visible layer, with drawAll
        // off.
        if (!pass.layerRulesAllow(line.layindex,
                                  [&] { return segmentMeetsWindow(line.st, line.ed, pass.viewWindow); }))
            continue;
        drawLine(pass.canvas, pass.pixelCenter, viewOffset(line.st, pass.viewCenter), pass.unitsPerPixel,
                 viewOffset(line.ed, pass.viewCenter), pass.rowColor(line.PenColor), pass.penWidth,
                 line.PenStyle);
    }
}

void drawCircles(const RenderPass& pass) {
    const auto& circles = pass.store.modelCircles;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        checkEvery4096(pass, i);
        const TCircleBlk& circle = circles[i];
        if (thinnedOut(pass, i) || !shown(circle)) continue;
        auto canShow = [&] {
            // The centre test comes first, being cheaper than building bounds.
            return pointInWindow(circle.center, pass.viewWindow) ||
                   boxMeetsWindow(circleBounds(circle.center, circle.hankei), pass.viewWindow);
        };
        if (!pass.layerRulesAllow(circle.layindex, canShow)) continue;
        // A circle is an arc from 0 to 0: with no sweep drawArc never takes its dot case and hands
        // equal start and end points to canvas.arc.
        drawArc(pass.canvas, pass.pixelCenter, viewOffset(circle.center, pass.viewCenter),
                pass.unitsPerPixel, circle.hankei, 0, 0, pass.rowColor(circle.PenColor), pass.penWidth,
                circle.PenStyle);
    }
}

void drawArcs(const RenderPass& pass) {
    auto& arcs = pass.store.modelArcs;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        checkEvery4096(pass, i);
        TArcBlk& arc = arcs[i];
        if (thinnedOut(pass, i) || !shown(arc)) continue;
        auto canShow = [&] {
            return pointInWindow(arc.center, pass.viewWindow) ||
                   boxMeetsWindow(arcBounds(arc.center, arc.hankei, radians(arc.st), radians(arc.ed)),
                                  pass.viewWindow);
        };
        if (!pass.layerRulesAllow(arc.layindex, canShow)) continue;
        // The wrap is written back into the store row, so 350 to 10 stays 350 to 370 for later
        // passes; the bounds test above saw the angles before it.
        if (arc.st > arc.ed) arc.ed = roundToDouble(static_cast<Extended>(arc.ed) + 360);
        const TAcadPoint c = viewOffset(arc.center, pass.viewCenter);
        const double s = radians(arc.st), e = radians(arc.ed);
        const TColor color = pass.rowColor(arc.PenColor);
        // For example 359.5 to 0.2 becomes 359.5 to 360.2, a sweep of 0.7, and takes the chord.
        if (std::fabs(static_cast<Extended>(arc.ed) - arc.st) <= 1) {
            // An arc of at most a degree is drawn as its chord.
            drawLine(pass.canvas, pass.pixelCenter, polarPoint(c, s, arc.hankei), pass.unitsPerPixel,
                     polarPoint(c, e, arc.hankei), color, pass.penWidth, arc.PenStyle);
        } else {
            drawArc(pass.canvas, pass.pixelCenter, c, pass.unitsPerPixel, arc.hankei, s, e, color,
                    pass.penWidth, arc.PenStyle);
        }
    }
}

}  // namespace

TColor RenderPass::rowColor(TColor penColor) const {
    // Mode 1 draws every row in the background's inverse, mode 2 each row in its own pen colour
    // inverted, and other modes in the pen colour unless it equals the background: on white, a
    // white pen draws black.
    if (colorMode == 1) return inverseColor(backColor);
    if (colorMode == 2) return inverseColor(penColor);
    return penColor == backColor ? inverseColor(backColor) : penColor;
}

bool pointInWindow(const TAcadPoint& p, const Box& w) {
    return p.x >= w.min.x && p.x <= w.max.x && p.y >= w.min.y && p.y <= w.max.y;
}

bool boxMeetsWindow(const Box& b, const Box& w) {
    return b.min.x <= w.max.x && b.max.x >= w.min.x && b.min.y <= w.max.y && b.max.y >= w.min.y;
}

bool segmentMeetsWindow(const TAcadPoint& a, const TAcadPoint& b, const Box& w) {
    // Liang-Barsky: clip the parameter range [0, 1] against the four edges.
    Extended t0 = 0, t1 = 1;
    const Extended dx = b.x - a.x, dy = b.y - a.y;
    const Extended p[4] = {-dx, dx, -dy, dy};
    const Extended q[4] = {a.x - w.min.x, w.max.x - a.x, a.y - w.min.y, w.max.y - a.y};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to this edge lies wholly on one side of it, and outside means no
        // overlap; a zero-length segment thus becomes a point-in-window test.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const Extended t = q[k] / p[k];
        // Edges with p < 0 are entered and raise the start parameter, the others lower the end; an
        // empty range means the segment misses the window.
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

void clearCanvas(Canvas& canvas, int width, int height, TColor color) {
    canvas.setBrushStyle(Canvas::BrushStyle::solid);
    canvas.setBrushColor(color);
    // The pen takes the fill colour so the rectangle's outline matches, then is reset to white for
    // later drawing.
    canvas.setPenColor(color);
    canvas.rectangle(0, 0, width, height);
    canvas.setPenColor(0xFFFFFF);
}

RenderView fittedView(const TAcadPoint& center, double width, double height, const Canvas& canvas, double fillRatio,
                      int colorMode) {
    RenderView view;
    view.viewCenter = center;
    view.drawingWidth = width;
    view.drawingHeight = height;
    // Integer halves: a canvas 201 pixels wide is centred on pixel 100.
    view.pixelCenter = PixelPoint{canvas.width() / 2, canvas.height() / 2};
    view.bitmapWidth = canvas.width();
    view.bitmapHeight = canvas.height();
    view.fillRatio = fillRatio;
    view.colorMode = colorMode;
    return view;
}

void renderDrawing(DrawingStore& store, Canvas& canvas, const RenderView& v) {
    const int onlyLayerIndex = v.onlyLayer.empty() ? -1 : layerIndexOf(store, v.onlyLayer);
    // With no drawing size or a zero fill ratio nothing is drawn and the canvas is left untouched.
    if ((v.drawingWidth == 0 && v.drawingHeight == 0) || v.fillRatio == 0) return;
    const double upp = unitsPerPixelFor(v.drawingWidth, v.drawingHeight, v.bitmapWidth, v.bitmapHeight, v.fillRatio);
    const RenderPass pass{store,          canvas,
                          v.viewCenter,   v.pixelCenter,
                          upp,            viewWindowOf(v.viewCenter, v.bitmapWidth, v.bitmapHeight, upp),
                          onlyLayerIndex, v.backColor,
                          v.colorMode,    v.penWidth,
                          v.drawAll,      v.thinOut,
                          v.giveUp};
    // Lines, circles and arcs go in that order, so where they overlap later kinds cover earlier
    // ones; texts come last.
    drawLines(pass);
    drawCircles(pass);
    drawArcs(pass);
    if (!v.thinOut) drawTextRows(pass);
}

TAcadPoint viewOffset(const TAcadPoint& p, const TAcadPoint& center) {
    return TAcadPoint{p.x - center.x, p.y - center.y, p.z};
}

PixelPoint toPixel(const TAcadPoint& p, PixelPoint pixelCenter, double unitsPerPixel) {
    // Pixel y grows downward, so drawing y is negated: at 0.5 units per pixel, offset (10, 4)
    // around pixel centre (100, 100) lands at (120, 92).
    return PixelPoint{pixelCenter.x + pixelOffset(checkedDivide(p.x, unitsPerPixel)),
                      pixelCenter.y + pixelOffset(checkedDivide(-p.y, unitsPerPixel))};
}

bool layerVisibleByIndex(const DrawingStore& store, int index) {
    // Indices outside the table, -1 for rows without a known layer included, count as visible.
    if (index >= 0 && index < static_cast<int>(store.layers.size())) return store.layers[index].visible;
    return true;
}

// The byte above the colour is cleared first: 0x123456 gives 0xEDCBA9.
TColor inverseColor(TColor c) { return 0xFFFFFF - (c & 0xFFFFFF); }

void drawLine(Canvas& canvas, PixelPoint pixelCenter, const TAcadPoint& a, double unitsPerPixel,
              const TAcadPoint& b, TColor color, int penWidth, TPenStyle penStyle) {
    const PixelPoint pa = toPixel(a, pixelCenter, unitsPerPixel);
    const PixelPoint pb = toPixel(b, pixelCenter, unitsPerPixel);
    applyPen(canvas, color, penWidth, penStyle);
    canvas.moveTo(pa.x, pa.y);
    canvas.lineTo(pb.x, pb.y);
}

void drawArc(Canvas& canvas, PixelPoint pixelCenter, const TAcadPoint& c, double unitsPerPixel,
             double radius, double startAngle, double endAngle, TColor color, int penWidth,
             TPenStyle penStyle) {
    const PixelPoint center = toPixel(c, pixelCenter, unitsPerPixel);
    // A radius that rounds below one pixel draws only the centre pixel; rounding halves to even,
    // so 0.5 pixels gives a dot and 1.5 gives 2.
    if (roundPixels(checkedDivide(radius, unitsPerPixel)) < 1) {
        canvas.setPixel(center.x, center.y, color);
        return;
    }
    const PixelPoint ps = toPixel(polarPoint(c, startAngle, radius), pixelCenter, unitsPerPixel);
    const PixelPoint pe = toPixel(polarPoint(c, endAngle, radius), pixelCenter, unitsPerPixel);
    // An end angle below the start is moved up a full turn, so the sweep is the span from start up
    // to end.
    if (startAngle > endAngle) endAngle = roundToDouble(endAngle + 2 * kPi);
    const double sweep = std::fabs(endAngle - startAngle);
    if (ps == pe && sweep > kDotSweep) {
        canvas.setPixel(center.x, center.y, color);
        return;
    }
    // The bounding square's top-left takes the larger drawing y, as y is flipped in pixels.
    const PixelPoint tl = toPixel(TAcadPoint{c.x - radius, c.y + radius, 0}, pixelCenter, unitsPerPixel);
    const PixelPoint br = toPixel(TAcadPoint{c.x + radius, c.y - radius, 0}, pixelCenter, unitsPerPixel);
    applyPen(canvas, color, penWidth, penStyle);
    canvas.arc(tl.x, tl.y, br.x, br.y, ps.x, ps.y, pe.x, pe.y);
}

}  // namespace velmora
