#include "dxf/row_counts.h"

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <string_view>

#include "dxf/group_pairs.h"
#include "geometry/curve_conversion.h"
#include "platform/text_fields.h"
#include "platform/text_file.h"
#include "store/table_growth.h"

namespace velmora {
namespace {

// Counts the rows of the lines it is given. A counter that starts in the
// middle of the file, at an entity's code line, does not know which section
// it is in until a section starts or ends: until then it counts every entity
// both ways, as if in the model and as if in a block definition, and the
// counter of the lines before it says which way held.
class RowCounter {
public:
    enum class Start { FileStart, Middle };
    explicit RowCounter(Start start = Start::FileStart) : sectionKnown_(start == Start::FileStart) {}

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

    // The counts of the file, this counter's lines following `before`'s.
    DxfRowCounts after(const RowCounter& before) const {
        DxfRowCounts total = before.counts_;
        total += counts_;
        if (before.inBlocks_) total += ifBlocks_;
        else if (before.inEntities_) total += ifModel_;
        return total;
    }
    const DxfRowCounts& counts() const { return counts_; }

private:
    void pair(std::string_view value) {
        switch (code_) {
            case 0: return entityStart(value);
            case 2:
                if (value == "BLOCKS") sectionFound(true, inEntities_);
                if (value == "ENTITIES") sectionFound(inBlocks_, true);
                return;
            case 10:
                if (inLightweight_) tally([](DxfRowCounts& c, int space) { ++c.vertices[space]; });
                return;
            case 42:
                if (inPolyline_ && nonZero(value)) tally([](DxfRowCounts& c, int space) { ++c.bulges[space]; });
                return;
            default: return;
        }
    }

    // A section named before any end of one was seen takes the flag not
    // named as clear (both start clear).
    void sectionFound(bool blocks, bool entities) { inBlocks_ = blocks, inEntities_ = entities, sectionKnown_ = true; }

    // Decimal text of a value other than zero.
    static bool nonZero(std::string_view value) {
        return value.find_first_of("123456789") != std::string_view::npos;
    }

    template <class Count>
    void tally(Count count) {
        if (sectionKnown_) return count(counts_, space_);
        count(ifModel_, 0);
        count(ifBlocks_, 1);
    }

    void entityStart(std::string_view v) {
        inLightweight_ = false;
        if (v != "VERTEX") inPolyline_ = false;
        if (v == "ENDSEC") inBlocks_ = inEntities_ = false, sectionKnown_ = true;
        if (sectionKnown_ && !inBlocks_ && !inEntities_) return;
        space_ = inBlocks_ ? 1 : 0;
        if (v == "LWPOLYLINE") inLightweight_ = inPolyline_ = true;
        if (v == "POLYLINE") inPolyline_ = true;
        tally([&](DxfRowCounts& c, int space) { entity(c, space, v); });
    }

    static void entity(DxfRowCounts& c, int space, std::string_view v) {
        const bool model = space == 0;
        if (v == "LINE") ++c.lines[space];
        else if (v == "CIRCLE") ++c.circles[space];
        else if (v == "ARC") ++c.arcs[space];
        else if (v == "LWPOLYLINE" || v == "POLYLINE") ++c.lwps[space];
        else if (v == "VERTEX") ++c.vertices[space];
        else if (v == "TEXT" || v == "ATTRIB" || v == "MTEXT") ++c.texts[space];
        else if (v == "SOLID") ++c.solids[space];
        else if (v == "ELLIPSE") ++c.ellipses[space];
        else if (v == "BLOCK") ++c.blocks;
        else if (model && v == "INSERT") ++c.inserts;
        else if (model && v == "3DFACE") ++c.faces;
        else if (model && v == "LEADER") ++c.leaders;
        else if (model && v == "SPLINE") ++c.splines;
        else if (model && v == "DIMENSION") ++c.dimensions;
    }

    DxfRowCounts counts_, ifModel_, ifBlocks_;
    bool haveCode_ = false;
    int code_ = kNotACode;
    bool sectionKnown_ = true;
    bool inBlocks_ = false, inEntities_ = false, inLightweight_ = false, inPolyline_ = false;
    int space_ = 0;
};

std::function<void(std::string_view)> linesTo(RowCounter& counter) {
    return [&counter](std::string_view lines) { forEachLineIn(lines, [&](std::string_view l) { counter.line(l); }); };
}

// The offset of a code line "0" near the middle of the file that starts an
// entity other than a polyline's vertex or its end; 0 when none is near.
// A value line "0" is followed by a code line, never by a keyword, so the
// pair also settles which lines are codes.
std::uint64_t entityStartNearMiddle(ReadableFile& file) {
    constexpr std::size_t kWindow = std::size_t{64} << 10;
    const std::uint64_t middle = file.size() / 2;
    std::string window;
    const FileReadFailure failure = file.readRange(middle, kWindow, kWindow, [&](std::string_view block) {
        window.append(block);
        return true;
    });
    if (failure != FileReadFailure::None) return 0;
    const std::string_view w(window);
    std::uint64_t found = 0;
    bool first = true;  // the line the middle falls in is skipped
    std::size_t zeroAt = std::string_view::npos;
    forEachLineIn(w, [&](std::string_view line) {
        const auto start = static_cast<std::size_t>(line.data() - w.data());
        if (found != 0 || std::exchange(first, false) || start + line.size() == w.size()) return;  // or cut off
        line = trimmedBlanks(line);
        const bool keyword = !line.empty() && line.front() >= 'A' && line.front() <= 'Z';
        if (zeroAt != std::string_view::npos && keyword && line != "VERTEX" && line != "SEQEND") found = middle + zeroAt;
        zeroAt = line == "0" ? start : std::string_view::npos;
    });
    return found;
}

template <class Row>
void reserve(std::vector<Row>& table, std::size_t rows) {
    reserveMoreRows(table, std::min(rows, kMaxPlannedRows));
}

}  // namespace

DxfRowCounts& DxfRowCounts::operator+=(const DxfRowCounts& o) {
    blocks += o.blocks;
    for (int i = 0; i < 2; ++i) {
        lines[i] += o.lines[i], circles[i] += o.circles[i], arcs[i] += o.arcs[i], lwps[i] += o.lwps[i];
        vertices[i] += o.vertices[i], texts[i] += o.texts[i], solids[i] += o.solids[i];
        ellipses[i] += o.ellipses[i], bulges[i] += o.bulges[i];
    }
    inserts += o.inserts, faces += o.faces, leaders += o.leaders, splines += o.splines, dimensions += o.dimensions;
    return *this;
}

DxfRowCounts countDxfRows(ReadableFile& file, bool bothCores) {
    const std::uint64_t middle = bothCores ? entityStartNearMiddle(file) : 0;
    if (middle == 0) {
        RowCounter counter;
        return forEachFileBytes(file, linesTo(counter)) == FileReadFailure::None ? counter.counts() : DxfRowCounts{};
    }
    RowCounter first, second(RowCounter::Start::Middle);
    auto secondHalf = std::async(std::launch::async,
                                 [&] { return forEachFileBytes(file, middle, file.size(), linesTo(second)); });
    const FileReadFailure firstFailure = forEachFileBytes(file, 0, middle, linesTo(first));
    const FileReadFailure secondFailure = secondHalf.get();
    if (firstFailure != FileReadFailure::None || secondFailure != FileReadFailure::None) return {};
    return second.after(first);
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
