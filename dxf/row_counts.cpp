#include "dxf/row_counts.h"

#include <algorithm>
#include <string_view>

#include "dxf/group_pairs.h"
#include "geometry/curve_conversion.h"
#include "platform/text_fields.h"
#include "platform/text_file.h"
#include "store/table_growth.h"

namespace velmora {
namespace {

class RowCounter {
public:
    explicit RowCounter(DxfRowCounts& counts) : c_(counts) {}

    void line(std::string_view text) {
        if (!haveCode_) {
            code_ = codeNumber(trimmedBlanks(text));
            haveCode_ = true;
            return;
        }
        haveCode_ = false;
        // Only these values are looked at; the others need no trimming.
        if (code_ == 0 || code_ == 2 || code_ == 10 || code_ == 42) pair(trimmedBlanks(text));
    }

private:
    void pair(std::string_view value) {
        switch (code_) {
            case 0: return entityStart(value);
            case 2:
                if (value == "BLOCKS") inBlocks_ = true;
                if (value == "ENTITIES") inEntities_ = true;
                return;
            case 10:
                if (inLightweight_) ++c_.vertices[space_];
                return;
            case 42:
                if (inPolyline_ && nonZero(value)) ++c_.bulges[space_];
                return;
            default: return;
        }
    }

    // Decimal text of a value other than zero.
    static bool nonZero(std::string_view value) {
        return value.find_first_of("123456789") != std::string_view::npos;
    }

    void entityStart(std::string_view v) {
        inLightweight_ = false;
        if (v != "VERTEX") inPolyline_ = false;
        if (v == "ENDSEC") inBlocks_ = inEntities_ = false;
        if (!inBlocks_ && !inEntities_) return;
        space_ = inBlocks_ ? 1 : 0;
        const bool model = space_ == 0;
        if (v == "LINE") ++c_.lines[space_];
        else if (v == "CIRCLE") ++c_.circles[space_];
        else if (v == "ARC") ++c_.arcs[space_];
        else if (v == "LWPOLYLINE") ++c_.lwps[space_], inLightweight_ = inPolyline_ = true;
        else if (v == "POLYLINE") ++c_.lwps[space_], inPolyline_ = true;
        else if (v == "VERTEX") ++c_.vertices[space_];
        else if (v == "TEXT" || v == "ATTRIB" || v == "MTEXT") ++c_.texts[space_];
        else if (v == "SOLID") ++c_.solids[space_];
        else if (v == "ELLIPSE") ++c_.ellipses[space_];
        else if (v == "BLOCK") ++c_.blocks;
        else if (model && v == "INSERT") ++c_.inserts;
        else if (model && v == "3DFACE") ++c_.faces;
        else if (model && v == "LEADER") ++c_.leaders;
        else if (model && v == "SPLINE") ++c_.splines;
        else if (model && v == "DIMENSION") ++c_.dimensions;
    }

    DxfRowCounts& c_;
    bool haveCode_ = false;
    int code_ = kNotACode;
    bool inBlocks_ = false, inEntities_ = false, inLightweight_ = false, inPolyline_ = false;
    int space_ = 0;
};

template <class Row>
void reserve(std::vector<Row>& table, std::size_t rows) {
    reserveMoreRows(table, std::min(rows, kMaxPlannedRows));
}

}  // namespace

DxfRowCounts countDxfRows(ReadableFile& file) {
    DxfRowCounts counts;
    RowCounter counter(counts);
    const FileReadFailure failure = forEachFileBytes(
        file, [&](std::string_view lines) { forEachLineIn(lines, [&](std::string_view line) { counter.line(line); }); });
    return failure == FileReadFailure::None ? counts : DxfRowCounts{};
}

void reserveDxfRows(DrawingStore& s, const DxfRowCounts& c) {
    // The polylines' segments join the lines and their bulges the arcs when
    // the polylines are decomposed: at most a segment a vertex.
    reserve(s.blocks, c.blocks);
    reserve(s.modelLines, c.lines[0] + c.vertices[0]);
    reserve(s.blockLines, c.lines[1] + c.vertices[1]);
    reserve(s.modelCircles, c.circles[0]);
    reserve(s.blockCircles, c.circles[1]);
    reserve(s.modelArcs, c.arcs[0] + c.bulges[0]);
    reserve(s.blockArcs, c.arcs[1] + c.bulges[1]);
    reserve(s.modelLwps, c.lwps[0]);
    reserve(s.blockLwps, c.lwps[1]);
    reserve(s.modelLwpVertices, c.vertices[0]);
    reserve(s.blockLwpVertices, c.vertices[1]);
    reserve(s.modelTexts, c.texts[0]);
    reserve(s.blockTexts, c.texts[1]);
    reserve(s.modelSolids, c.solids[0]);
    reserve(s.blockSolids, c.solids[1]);
    reserve(s.modelEllipses, c.ellipses[0]);
    reserve(s.blockEllipses, c.ellipses[1]);
    reserve(s.modelInserts, c.inserts);
    reserve(s.faces, c.faces);
    reserve(s.leaders, c.leaders);
    reserve(s.splines, c.splines);
    reserve(s.dimensions, c.dimensions);
}

}  // namespace velmora
