/*
 * Runs the normalisation passes in a fixed order: block polylines are decomposed, the model's
 * lines reserved, its polylines, ellipses, arcs and circles converted, then references, block
 * definitions and outline entities expanded. Both entry points charge the reference expansions to
 * one ExpansionBudget taken before any pass adds rows. Consumed tables are replaced by empty
 * vectors, freeing their memory while the tables they feed grow.
 */
#include "geometry/normalization_sequence.h"

#include <algorithm>
#include <exception>

#include "geometry/block_expansion.h"
#include "geometry/curve_conversion.h"
#include "geometry/extrusion_conversion.h"
#include "geometry/outline_conversion.h"
#include "geometry/polyline_decomposition.h"
#include "platform/memory_hints.h"
#include "store/table_growth.h"

namespace velmora {

namespace {

template <class Row>
void empty(std::vector<Row>& table) {
    table = std::vector<Row>();  // releases the rows' memory as well
}

// Runs `pass` when `source` has rows, then empties `source`.
template <class Row, class Pass>
void consume(DrawingStore& store, std::vector<Row>& source, Pass pass) {
    // An empty source skips the pass; otherwise the source is emptied afterwards whatever the pass
    // did.
    if (source.empty()) return;
    pass(store);
    empty(source);
}

void decomposeBlockPolylines(DrawingStore& store) {
    if (store.blockLwps.empty()) return;
    // Block polylines become block lines and arcs first, so the block expansion copies them like
    // other block rows.
    convertBlockLwps(store);
    empty(store.blockLwps);
    empty(store.blockLwpVertices);
}

// Sizes modelLines once for the polyline, arc and circle steps (2, 4, 5), so
// that the largest table of a drawing is never moved while it fills.
void reserveModelLines(DrawingStore& store) {
    // plannedModelLineRows includes the rows already present: 100 lines now and 350 planned
    // reserve 250 more, capped at kMaxPlannedRows.
    const std::size_t rows = plannedModelLineRows(store) - store.modelLines.size();
    const std::size_t before = store.modelLines.capacity();
    reserveMoreRows(store.modelLines, std::min(rows, kMaxPlannedRows));
    // Huge pages are advised only when the reserve allocated a new block.
    if (store.modelLines.capacity() != before)
        adviseHugePages(store.modelLines.data(), store.modelLines.capacity() * sizeof(TAcadLineBlk));
}

void decomposeModelPolylines(DrawingStore& store) {
    if (store.modelLwps.empty()) return;
    convertModelLwps(store);
    empty(store.modelLwps);
    empty(store.modelLwpVertices);
}

void convertModelEllipses(DrawingStore& store) {
    if (store.modelEllipses.empty()) return;
    convertEllipses(store, kNormalizeStepDegrees);
    empty(store.modelEllipses);
}

void convertModelArcs(DrawingStore& store) {
    // Arcs and circles are converted, but their tables are not emptied here.
    if (!store.modelArcs.empty()) convertArcs(store, false, kNormalizeStepDegrees);
}

void convertModelCircles(DrawingStore& store) {
    if (!store.modelCircles.empty()) convertCircles(store, false, kNormalizeStepDegrees);
}

void expandReferences(DrawingStore& store, ExpansionBudget& budget) {
    // A refused expansion of model references is not caught and reaches the caller.
    if (!store.modelInserts.empty()) expandModelInserts(store, budget);
}

// Steps 7 to 12: block definitions, then the entities drawn as outlines.
void expandDefinitionsAndOutlines(DrawingStore& store, ExpansionBudget& budget,
                                  const std::function<void(const std::string&)>& ignored = {}) {
    if (!store.blocks.empty()) {
        // Block definitions are drawn best effort: a fault there leaves what
        // was appended so far and the remaining passes still run.
        try {
            expandBlockDefinitions(store, budget);
        } catch (const std::exception& e) {
            // The failure reaches only the ignored callback; normalizeDrawing passes none.
            if (ignored) ignored(std::string("block definitions not drawn in full: ") + e.what());
        }
        empty(store.blocks);
    }
    // References are dropped even without blocks, as they would copy nothing.
    empty(store.modelInserts);
    empty(store.blockInserts);
    consume(store, store.faces, convertFaces);
    consume(store, store.leaders, convertLeaders);
    consume(store, store.modelSolids, convertSolids);
    consume(store, store.splines, convertSplines);
}

}  // namespace

std::size_t plannedModelLineRows(const DrawingStore& store) {
    const PolylinePlan polylines = planModelLwps(store, kNormalizeStepDegrees);
    // Every polyline segment counts one line and bulged ones their chords too, which keeps the sum
    // an upper bound.
    return store.modelLines.size() + polylines.lines + polylines.arcChords +
           plannedArcChords(store.modelArcs, false, kNormalizeStepDegrees) +
           plannedCircleChords(store.modelCircles, false, kNormalizeStepDegrees);
}

void refuseOversizedCurves(const DrawingStore& store) {
    const std::size_t budget = expansionBudgetFor(store).bytesLeft;
    // Dividing the budget keeps the comparison from overflowing; the message rounds it down to
    // whole MiB.
    if (plannedModelLineRows(store) > budget / sizeof(TAcadLineBlk))
        throw ExpansionLimitError("the drawing's curves would take more than " + std::to_string(budget >> 20) +
                                  " MiB as lines; nothing is drawn");
}

void normalizeDrawing(DrawingStore& store) {
    // One budget for every expansion, from the drawing as read.
    ExpansionBudget budget = expansionBudgetFor(store);
    decomposeBlockPolylines(store);
    // The reservation precedes the polyline step because its plan reads modelLwps, which that step
    // empties.
    reserveModelLines(store);
    decomposeModelPolylines(store);
    convertModelEllipses(store);
    convertModelArcs(store);
    convertModelCircles(store);
    expandReferences(store, budget);
    expandDefinitionsAndOutlines(store, budget);
}

void normalizeDrawingForPreview(DrawingStore& store, const std::function<void(int)>& progress,
                                const std::function<void(const std::string&)>& ignored) {
    auto report = [&](int position) {
        if (progress) progress(position);
    };
    ExpansionBudget budget = expansionBudgetFor(store);
    report(10);
    decomposeBlockPolylines(store);
    report(20);
    reserveModelLines(store);
    decomposeModelPolylines(store);
    report(30);
    convertModelEllipses(store);
    report(40);
    convertModelArcs(store);
    report(50);
    convertModelCircles(store);
    // Unlike normalizeDrawing, the preview always runs these two after the circles.
    convertLineExtrusion(store);
    convertTextExtrusion(store);
    report(60);
    expandReferences(store, budget);
    report(70);
    expandDefinitionsAndOutlines(store, budget, ignored);
    // 80 and 90 are reported back to back with no step between them.
    report(80);
    report(90);
}

}  // namespace velmora
