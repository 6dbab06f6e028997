/*
 * Reads a DXF file into a DrawingStore in one pass over its group pairs. readDxfFile clears the
 * store, counts rows so the tables can be reserved, then feeds batches of pairs to a DxfReader.
 * The reader tracks with flags which section and table it is in, appends a row when an entity or
 * table row starts, applies the following groups through group tables, and settles the colour when
 * the next group 0 arrives. Block-body entities go to the block tables with the block's name; the
 * rest go to model space. Failures set status and may show a box; giving up is rethrown once the
 * store is finished.
 */
#include "dxf/dxf_reader.h"

#include <exception>
#include <thread>
#include <vector>

#include "dxf/entity_groups.h"
#include "dxf/group_pairs.h"
#include "dxf/row_counts.h"
#include "dxf/text_escapes.h"
#include "platform/files.h"
#include "platform/give_up.h"
#include "platform/utf.h"

namespace velmora {
namespace {

// In DXF, colour 256 means "by layer".
constexpr SmallInt kByLayer = 256;
constexpr int kProgressMaximum = 50;

enum class Kind { None, Line, Circle, Arc, LwPolyline, Polyline, Text, Insert, Ellipse, Solid, Face, Leader, Spline, Dimension };

// The entity being read: its kind, its space and its row.
struct EntityRef {
    // row indexes the table that kind and inBlock select; for an INSERT in a block body it indexes
    // that block's InsertAry.
    Kind kind = Kind::None;
    bool inBlock = false;
    std::size_t block = 0;  // the blocks row of an INSERT read in a block body
    std::size_t row = 0;
};

// A pair the loop could not process ends the read with a line report.
struct PairFailure {};

std::u16string number(long long n) { return utf8ToUtf16(std::to_string(n)); }

class DxfReader {
public:
    DxfReader(DrawingStore& store, DxfProgress* progress, std::size_t fileSize)
        : store_(store), progress_(progress), progressStep_(static_cast<long long>(fileSize) * 65 / 1024 / 50 + 1) {}

    // The pairs of a block of the file, in file order.
    void pairs(const PairBatch& batch) {
        for (const GroupPair& p : batch.pairs) {
            // Each value is decoded per pair; scratch_ is reused as a buffer and names go through
            // the store's names table.
            const GroupValue v = batch.value(p, scratch_, &store_.names);
            try {
                // Any std::exception from a pair is turned into PairFailure after the pair's code
                // and value text are kept. lineReport later quotes them.
                pair(p.code, v);
            } catch (const std::exception&) {
                codeLine_ = batch.codeText(p);
                valueLine_.assign(v.text());
                throw PairFailure{};
            }
        }
    }

    const std::u16string& version() const { return version_; }
    long long pairCount() const { return pairCount_; }
    const std::u16string& codeLine() const { return codeLine_; }
    const std::u16string& valueLine() const { return valueLine_; }

private:
    // Codes whose value the pair loop reads as text itself; the others go
    // to the group tables only.
    static bool textCode(int n) { return n == 0 || n == 1 || n == 2 || n == 3 || n == 9; }

    void pair(int n, const GroupValue& v) {
        // Every pair is counted, including the one that fails; lineReport turns the count into
        // line numbers.
        ++pairCount_;
        if (progress_ && pairCount_ % progressStep_ == 0) progress_->setPosition(progress_->position() + 1);
        // Non-text codes get an empty view, so the name comparisons below can never match a
        // numeric value.
        const std::u16string_view value = textCode(n) ? v.text() : std::u16string_view();
        // The header, layer table and view table see each pair before the section flags below are
        // changed by that same pair.
        header(n, value);
        layerTable(n, v);
        viewTable(n, v);
        // The group 2 after 0/TABLE names the table, and only LAYER and VIEW are entered.
        // tableNamePending_ is cleared only at the ENDTAB of the layer table.
        if (tableNamePending_ && n == 2) {
            if (value == u"LAYER") inLayerTable_ = true;
            else if (value == u"VIEW") inViewTable_ = true;
        }
        if (n == 0) sectionMarkers(value);
        // blockHeader runs before 0/BLOCK opens a new header below, so the BLOCK pair itself never
        // reaches blockHeader.
        if (inBlockHeader_ && inBlocks_) blockHeader(n, v);
        // When the first group 0 after a block header ends that header, blockHeader has just set
        // inBlockBody_, so the same pair starts the body's first entity here.
        if (inBlockBody_ || inEntities_) entities(n, v);
        if (inBlocks_ && n == 0 && value == u"BLOCK") {
            store_.blocks.emplace_back();
            inBlockHeader_ = true;
        }
        // Section names are recognised only after this pair's flags were used, so the BLOCKS or
        // ENTITIES pair is never taken as an entity group.
        if (!inBlocks_ && n == 2 && value == u"BLOCKS") {
            inBlocks_ = true;
            inBlockHeader_ = false;
        } else if (!inEntities_ && n == 2 && value == u"ENTITIES") {
            inEntities_ = true;
        }
    }

    // Only the first $ACADVER and the first $DWGCODEPAGE are kept. Each waits for its group 9
    // name, then takes the next group 1 or group 3 respectively.
    void header(int n, std::u16string_view value) {
        if (n == 2 && value == u"HEADER") inHeader_ = true;
        if (!inHeader_) return;
        if (version_.empty()) {
            if (sawAcadVer_ && n == 1) version_ = value;
            else if (n == 9 && value == u"$ACADVER") sawAcadVer_ = true;
        }
        if (store_.dwgCodePage.empty()) {
            if (sawCodePage_ && n == 3) store_.dwgCodePage = value;
            else if (n == 9 && value == u"$DWGCODEPAGE") sawCodePage_ = true;
        }
    }

    void layerTable(int n, const GroupValue& v) {
        // Inside the LAYER table, 0/LAYER appends a row that the following non-zero groups fill.
        // Any group 0 closes the row, and ENDTAB leaves the table. Each append or applied group
        // raises layerEdits_, which tells colourOfLayer its index is stale.
        if (!inLayerTable_) return;
        if (inLayerRow_) {
            if (n == 0) inLayerRow_ = false;
            else if (layerRowGroups().apply(n, store_.layers[layerRow_], v)) ++layerEdits_;
        }
        if (n == 0 && v.text() == u"ENDTAB") inLayerTable_ = inLayerRow_ = tableNamePending_ = false;
        if (n == 0 && v.text() == u"LAYER") {
            // An index is kept rather than a reference, since push_back can reallocate the layers.
            layerRow_ = store_.layers.size();
            store_.layers.push_back(newLayerRow());
            inLayerRow_ = true;
            ++layerEdits_;
        }
    }

    void viewTable(int n, const GroupValue& v) {
        // Each 0/VIEW appends a view. Every later group, group 0 ones included, is applied to the
        // last view until ENDSEC clears inViewRow_.
        if (!inViewTable_) return;
        if (n == 0 && v.text() == u"VIEW") {
            store_.views.emplace_back();
            inViewRow_ = true;
        } else if (inViewRow_) {
            viewRowGroups().apply(n, store_.views.back(), v);
        }
    }

    // ENDBLK and ENDSEC complete any open entity before its space is left; ENDSEC closes blocks,
    // entities and view rows together.
    void sectionMarkers(std::u16string_view value) {
        if (value == u"TABLE") {
            tableNamePending_ = true;
        } else if (value == u"ENDBLK") {
            complete(value);
            inBlockBody_ = false;
        } else if (value == u"ENDSEC") {
            complete(value);
            inBlocks_ = inViewRow_ = inBlockBody_ = inEntities_ = false;
        }
    }

    // Between 0 / BLOCK and the next group-0 line, which opens the body.
    void blockHeader(int n, const GroupValue& v) {
        if (n == 0) {
            inBlockHeader_ = false;
            inBlockBody_ = true;
            return;
        }
        blockHeaderGroups().apply(n, store_.blocks.back(), v);
        // Kept for the INSERT rows started afterwards.
        if (n == 2) currentBlockName_ = store_.blocks.back().name;
    }

    void entities(int n, const GroupValue& v) {
        // The same group 0 first completes the open entity and then, below, starts the next one.
        if (current_.kind != Kind::None) {
            if (n == 0) complete(v.text());
            else take(n, v);
        }
        // Vertex mode runs beside entity handling. VERTEX and SEQEND start as Kind::None, so only
        // polylineVertex sees their coordinates.
        if (vertexMode_) polylineVertex(n, v);
        if (n == 0) start(v.text());
    }

    // ---- Entity start ----

    template <class Row>
    std::size_t append(std::vector<Row>& table, Row row) {
        table.push_back(std::move(row));
        return table.size() - 1;
    }

    template <class Row>
    std::size_t appendInSpace(std::vector<Row>& blockTable, std::vector<Row>& modelTable, Row row, bool inBlock) {
        if (!inBlock) return append(modelTable, std::move(row));
        // Rows that have a bname field take the current block's name; the requires test lets row
        // types without one use the same path.
        if constexpr (requires { row.bname; }) row.bname = store_.blocks.back().name;
        return append(blockTable, std::move(row));
    }

    void start(std::u16string_view value) {
        DrawingStore& s = store_;
        const bool b = inBlockBody_;
        // An unknown entity name leaves Kind::None, so its groups are skipped until the next group
        // 0.
        EntityRef e{Kind::None, b, 0, 0};
        if (value == u"LINE") {
            e = {Kind::Line, b, 0, appendInSpace(s.blockLines, s.modelLines, newLine(), b)};
        } else if (value == u"CIRCLE") {
            e = {Kind::Circle, b, 0, appendInSpace(s.blockCircles, s.modelCircles, newCircle(), b)};
        } else if (value == u"ARC") {
            e = {Kind::Arc, b, 0, appendInSpace(s.blockArcs, s.modelArcs, newArc(), b)};
        } else if (value == u"LWPOLYLINE" || value == u"POLYLINE") {
            // The polyline's ihand is the index the row is about to get, taken from the table of
            // the same space appendInSpace uses. Its vertices carry that ihand.
            std::vector<TLwpBlk>& table = b ? s.blockLwps : s.modelLwps;
            const Kind kind = value == u"POLYLINE" ? Kind::Polyline : Kind::LwPolyline;
            e = {kind, b, 0, appendInSpace(s.blockLwps, s.modelLwps, newPolyline(static_cast<Integer>(table.size())), b)};
            // A 20 or 42 that comes before this polyline's first 10 is ignored.
            vertexRowValid_ = false;
        } else if (value == u"TEXT" || value == u"ATTRIB" || value == u"MTEXT") {
            TTextBlk row = newText(value == u"MTEXT", value == u"ATTRIB");
            e = {Kind::Text, b, 0, appendInSpace(s.blockTexts, s.modelTexts, std::move(row), b)};
        } else if (value == u"INSERT") {
            TInsertBlk row = newInsert();
            // Every INSERT records the name of the block whose header was read last, in model
            // space too.
            row.dimBlkName = currentBlockName_;
            // e.block keeps which block's InsertAry holds the row, for insertRow.
            if (b) {
                const std::size_t block = s.blocks.size() - 1;
                e = {Kind::Insert, true, block, append(s.blocks[block].InsertAry, std::move(row))};
            } else {
                e = {Kind::Insert, false, 0, append(s.modelInserts, std::move(row))};
            }
        } else if (value == u"ELLIPSE") {
            // Ellipses are appended directly, so they get no block name, unlike the rows
            // appendInSpace fills.
            e = {Kind::Ellipse, b, 0, append(b ? s.blockEllipses : s.modelEllipses, newEllipse())};
        } else if (value == u"SOLID") {
            e = {Kind::Solid, b, 0, appendInSpace(s.blockSolids, s.modelSolids, newSolid(), b)};
        } else if (!b && value == u"3DFACE") {
            e = {Kind::Face, false, 0, append(s.faces, newFace())};
        } else if (!b && value == u"LEADER") {
            e = {Kind::Leader, false, 0, append(s.leaders, newLeader())};
            leaderVertex_ = -1;
            leaderVertexOpen_ = false;
        } else if (!b && value == u"SPLINE") {
            e = {Kind::Spline, false, 0, append(s.splines, newSpline())};
        } else if (!b && value == u"DIMENSION") {
            e = {Kind::Dimension, false, 0, append(s.dimensions, newDimension())};
        }
        current_ = e;
    }

    // ---- Groups of the current entity ----

    template <class Row>
    Row& rowOf(std::vector<Row>& blockTable, std::vector<Row>& modelTable) {
        return (current_.inBlock ? blockTable : modelTable)[current_.row];
    }

    void take(int n, const GroupValue& v) {
        DrawingStore& s = store_;
        switch (current_.kind) {
            case Kind::Line: lineGroups().apply(n, rowOf(s.blockLines, s.modelLines), v); break;
            case Kind::Circle: circleGroups().apply(n, rowOf(s.blockCircles, s.modelCircles), v); break;
            case Kind::Arc: arcGroups().apply(n, rowOf(s.blockArcs, s.modelArcs), v); break;
            case Kind::LwPolyline: lightweightPolyline(n, v); break;
            case Kind::Polyline: polylineGroups().apply(n, rowOf(s.blockLwps, s.modelLwps), v); break;
            case Kind::Text: textGroups().apply(n, rowOf(s.blockTexts, s.modelTexts), v); break;
            case Kind::Insert: insertGroups().apply(n, insertRow(), v); break;
            case Kind::Ellipse: ellipseGroups().apply(n, rowOf(s.blockEllipses, s.modelEllipses), v); break;
            case Kind::Solid: solidGroups().apply(n, rowOf(s.blockSolids, s.modelSolids), v); break;
            case Kind::Face: faceGroups().apply(n, s.faces[current_.row], v); break;
            case Kind::Leader: leader(n, v); break;
            case Kind::Spline: splineGroups().apply(n, s.splines[current_.row], v); break;
            case Kind::Dimension: dimensionGroups().apply(n, s.dimensions[current_.row], v); break;
            case Kind::None: break;
        }
    }

    TInsertBlk& insertRow() {
        return current_.inBlock ? store_.blocks[current_.block].InsertAry[current_.row]
                                : store_.modelInserts[current_.row];
    }

    std::vector<TLwpVer>& vertexTable(bool inBlock) {
        return inBlock ? store_.blockLwpVertices : store_.modelLwpVertices;
    }

    // LWPOLYLINE: each group 10 settles the colour and starts a vertex at
    // the elevation; 20 and 42 fill the last one.
    void lightweightPolyline(int n, const GroupValue& v) {
        TLwpBlk& row = rowOf(store_.blockLwps, store_.modelLwps);
        std::vector<TLwpVer>& vertices = vertexTable(current_.inBlock);
        // The colour is settled at each group 10, because the entity's completion skips
        // LWPOLYLINE. The vertex's z is code38 as it stands when the 10 arrives.
        if (n == 10) {
            settleColour(row, current_.inBlock);
            vertices.push_back(TLwpVer{row.ihand, TAcadPoint{v.toExtended(), 0, row.code38}, 0});
            vertexRowValid_ = true;
        } else if (n == 20 || n == 42) {
            // Without a vertex of this polyline, vertices.back() would belong to an earlier
            // polyline.
            if (!vertexRowValid_) return;
            if (n == 20) vertices.back().code10.y = v.toExtended();
            else vertices.back().code42 = v.toDouble();
        } else {
            polylineGroups().apply(n, row, v);
        }
    }

    // POLYLINE in vertex mode: VERTEX entities give the vertices, SEQEND ends.
    void polylineVertex(int n, const GroupValue& v) {
        // The table follows the polyline's own space, held in vertexPolyline_, because current_
        // now refers to the VERTEX entity.
        std::vector<TLwpVer>& vertices = vertexTable(vertexPolyline_.inBlock);
        if (n == 10) {
            const TLwpBlk& polyline = (vertexPolyline_.inBlock ? store_.blockLwps : store_.modelLwps)[vertexPolyline_.row];
            // Each vertex carries the polyline's ihand. Its z starts at 0 and is filled by a later
            // group 30.
            vertices.push_back(TLwpVer{polyline.ihand, TAcadPoint{v.toExtended(), 0, 0}, 0});
            vertexRowValid_ = true;
        } else if ((n == 20 || n == 30 || n == 42) && vertexRowValid_) {
            TLwpVer& vertex = vertices.back();
            if (n == 20) vertex.code10.y = v.toExtended();
            else if (n == 30) vertex.code10.z = v.toExtended();
            else vertex.code42 = v.toDouble();
        } else if (n == 0 && v.text() == u"SEQEND") {
            vertexMode_ = false;
        }
    }

    // LEADER: group 76 starts the vertex count; a vertex's group 30 ends it.
    void leader(int n, const GroupValue& v) {
        TLeaderBlk& row = store_.leaders[current_.row];
        if (n == 10 || n == 20 || n == 30) {
            // A vertex ends with its 30; in a file that leaves 30 out (2-D
            // leaders) the next vertex's 10 ends it.
            if (n == 10 && leaderVertexOpen_ && leaderVertex_ >= 0 && leaderVertex_ < 3) ++leaderVertex_;
            if (leaderVertex_ >= 0 && leaderVertex_ < row.code76 && leaderVertex_ < 3) {
                TAcadPoint& p = leaderVertex_ == 0 ? row.p1 : leaderVertex_ == 1 ? row.p2 : row.p3;
                (n == 10 ? p.x : n == 20 ? p.y : p.z) = v.toExtended();
            }
            leaderVertexOpen_ = n != 30;
            if (n == 30 && leaderVertex_ < 3) ++leaderVertex_;
            return;
        }
        leaderGroups().apply(n, row, v);
        // Group 76 restarts the vertex count at p1 and marks no vertex as open.
        if (n == 76) {
            leaderVertex_ = 0;
            leaderVertexOpen_ = false;
        }
    }

    // ---- Entity completion ----

    template <class Row>
    void settleColour(Row& row, bool inBlock) {
        // A by-layer colour takes its layer's colour. In a block, entities on layer 0 or with
        // colour 0 also take their layer's colour, so a block line on layer 0 with colour 3
        // becomes layer 0's colour.
        if (row.color == kByLayer) row.color = colourOfLayer(row.layer);
        if (inBlock && (row.layer == kLayerZeroName || row.color == 0)) row.color = colourOfLayer(row.layer);
    }

    // layerColor through an index of every name's first row, by the name's
    // handle, made anew once the LAYER table has changed (a row appended or a
    // field set), so that entities on many layers do not walk the layer
    // table one by one.
    SmallInt colourOfLayer(NameRef name) {
        // The index is rebuilt only when the LAYER table has changed since the last build, or when
        // it has never been built.
        if (memoEdits_ != layerEdits_ || !indexed_) {
            firstLayerRow_.clear();
            for (std::size_t i = 0; i < store_.layers.size(); ++i) {
                // Layer names are interned so their handle ids can index the vector. When names
                // repeat, only the first row for a name is used.
                const NameRef layer = store_.names.intern(store_.layers[i].Name);
                if (layer.id >= firstLayerRow_.size()) firstLayerRow_.resize(layer.id + 1, kNoRow);
                if (firstLayerRow_[layer.id] == kNoRow) firstLayerRow_[layer.id] = i;
            }
            memoEdits_ = layerEdits_;
            indexed_ = true;
        }
        if (name.id < firstLayerRow_.size() && firstLayerRow_[name.id] != kNoRow)
            return store_.layers[firstLayerRow_[name.id]].color;
        // Missing: layerColor appends its row, which the index takes as it is.
        if (name.id >= firstLayerRow_.size()) firstLayerRow_.resize(name.id + 1, kNoRow);
        firstLayerRow_[name.id] = store_.layers.size();
        store_.layers.push_back(defaultLayer(store_.names[name]));
        return store_.layers.back().color;
    }

    void complete(std::u16string_view value) {
        DrawingStore& s = store_;
        const bool b = current_.inBlock;
        switch (current_.kind) {
            case Kind::Line: settleColour(rowOf(s.blockLines, s.modelLines), b); break;
            case Kind::Circle: settleColour(rowOf(s.blockCircles, s.modelCircles), b); break;
            case Kind::Arc: settleColour(rowOf(s.blockArcs, s.modelArcs), b); break;
            case Kind::LwPolyline: break;  // settled at its vertices
            case Kind::Polyline:
                settleColour(rowOf(s.blockLwps, s.modelLwps), b);
                // A POLYLINE that is completed by a VERTEX enters vertex mode. It remembers the
                // polyline so the vertices take its ihand and its space.
                if (value == u"VERTEX") {
                    vertexMode_ = true;
                    vertexPolyline_ = current_;
                    vertexRowValid_ = false;
                }
                break;
            case Kind::Text: {
                std::vector<TTextBlk>& table = b ? s.blockTexts : s.modelTexts;
                // The text being completed is the last row of its table, because nothing else
                // appends to the text tables between its start and completion. That is why
                // pop_back removes exactly it.
                if (table[current_.row].str.empty()) table.pop_back();  // a text without text is not kept
                else settleColour(table[current_.row], b);
                break;
            }
            case Kind::Insert: settleColour(insertRow(), b); break;
            case Kind::Ellipse: settleColour(rowOf(s.blockEllipses, s.modelEllipses), b); break;
            case Kind::Solid: settleColour(rowOf(s.blockSolids, s.modelSolids), b); break;
            case Kind::Face: settleColour(s.faces[current_.row], b); break;
            case Kind::Leader: settleColour(s.leaders[current_.row], b); break;
            case Kind::Spline: settleColour(s.splines[current_.row], b); break;
            case Kind::Dimension: settleColour(s.dimensions[current_.row], b); break;
            case Kind::None: break;
        }
        // Resetting to Kind::None makes later groups skipped until a known entity starts.
        current_ = EntityRef{};
    }

    DrawingStore& store_;
    DxfProgress* progress_;
    long long progressStep_;
    long long pairCount_ = 0;
    std::u16string scratch_;    // an ASCII value line, widened
    std::u16string codeLine_;   // of a pair that failed
    std::u16string valueLine_;

    bool inHeader_ = false, sawAcadVer_ = false, sawCodePage_ = false;
    std::u16string version_;
    bool tableNamePending_ = false, inLayerTable_ = false, inLayerRow_ = false;
    bool inViewTable_ = false, inViewRow_ = false;
    std::size_t layerRow_ = 0;
    bool inBlocks_ = false, inEntities_ = false, inBlockHeader_ = false, inBlockBody_ = false;
    // The name from the last block header read; INSERT rows copy it.
    NameRef currentBlockName_;

    EntityRef current_;
    bool vertexMode_ = false;
    EntityRef vertexPolyline_;
    bool vertexRowValid_ = false;  // the current polyline has a vertex row to fill
    int leaderVertex_ = -1;
    bool leaderVertexOpen_ = false;  // the current leader vertex has a 10 or 20 but no 30 yet

    // Marks a name handle that has no layer row in firstLayerRow_.
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    std::vector<std::size_t> firstLayerRow_;  // by name handle
    // layerEdits_ counts changes to the LAYER table; memoEdits_ is its value when the index was
    // last built.
    unsigned long long layerEdits_ = 0, memoEdits_ = 0;
    bool indexed_ = false;
};

// Runs after every read, failed or not. A store with no layers gets layer "0", block and model
// texts are decoded, and version receives whatever header version was collected.
void endRead(DrawingStore& store, std::u16string& version, const std::u16string& collected) {
    if (store.layers.empty()) {
        store.layers.push_back(newLayerRow());
        store.layers.back().Name = u"0";
    }
    if (!store.blockTexts.empty()) decodeBlockTexts(store);
    if (!store.modelTexts.empty()) decodeModelTexts(store);
    version = collected;
}

// A line as a report quotes it: a long one (a whole file of one line, say)
// only by its start.
std::u16string reportedLine(std::u16string_view line) {
    // Lines longer than 200 characters are cut to their first 200, followed by an ellipsis.
    constexpr std::size_t kQuotedLength = 200;
    if (line.size() <= kQuotedLength) return std::u16string(line);
    return std::u16string(line.substr(0, kQuotedLength)) + u"…";
}

std::u16string lineReport(const std::filesystem::path& file, const DxfReader& reader, bool forStatus) {
    const long long codeLine = reader.pairCount() * 2 - 1;
    const std::u16string code = reportedLine(reader.codeLine()), value = reportedLine(reader.valueLine());
    // The status form is "5:code/6:value"; the box form adds the file name and puts each line on
    // its own row.
    if (forStatus) return number(codeLine) + u":" + code + u"/" + number(codeLine + 1) + u":" + value;
    return file.filename().u16string() + u"\n" + number(codeLine) + u" 行=" + code + u"\n" +
           number(codeLine + 1) + u" 行=" + value;
}

// A large file is split into pairs on a second core while this thread
// fills the store; a small one (a library of parts, read a worker a core)
// gains nothing from a thread.
bool readsAhead(const ReadableFile& file) {
    // Reading ahead needs at least 2 MiB of file and more than one hardware thread; a reported
    // count of 0 also means no read-ahead.
    constexpr std::uint64_t kReadAheadBytes = std::uint64_t{2} << 20;
    return file.size() >= kReadAheadBytes && std::thread::hardware_concurrency() > 1;
}

void startRead(DrawingStore& store, std::u16string& status) {
    status.clear();
    store.dwgCodePage.clear();
    clearTables(store);
}

}  // namespace

void readDxfFile(DrawingStore& store, const std::filesystem::path& fileName, DxfProgress* progressBar,
                 DxfMessages* ownerWindow, std::u16string& status, DxfEncoding encoding, std::u16string& version) {
    // A missing file still gives a cleared store with layer "0", an empty version and an empty
    // status.
    if (!fileExists(fileName)) {
        startRead(store, status);
        std::u16string collected;
        endRead(store, version, collected);
        return;
    }
    ReadableFile file(fileName);
    readDxfFile(store, file, fileName, progressBar, ownerWindow, status, encoding, version);
}

void readDxfFile(DrawingStore& store, ReadableFile& file, const std::filesystem::path& fileName,
                 DxfProgress* progressBar, DxfMessages* ownerWindow, std::u16string& status, DxfEncoding encoding,
                 std::u16string& version) {
    startRead(store, status);
    std::u16string collected;
    try {
        if (progressBar) {
            progressBar->setPosition(0);
            progressBar->setMaximum(kProgressMaximum);
        }
        const bool bothCores = readsAhead(file);
        // Rows are counted first, on both cores when reading ahead, so the tables are reserved
        // before the reader appends to them.
        reserveDxfRows(store, countDxfRows(file, bothCores));
        DxfReader reader(store, progressBar, static_cast<std::size_t>(file.size()));
        FileReadFailure failure = FileReadFailure::None;
        try {
            failure = forEachPairBatch(file, encoding == DxfEncoding::Utf8 ? TextEncoding::Utf8 : TextEncoding::Ansi,
                                       bothCores, [&](const PairBatch& batch) { reader.pairs(batch); });
        } catch (const PairFailure&) {
            // A pair failure stops the batches. status gets the short line report and the owner
            // window the long one.
            status = lineReport(fileName, reader, true);
            if (ownerWindow) ownerWindow->show(lineReport(fileName, reader, false));
        }
        // Busy and input/output failures both give "busy"; a file that cannot be opened gives
        // "error".
        if (failure == FileReadFailure::Busy || failure == FileReadFailure::InputOutput) {
            status = u"busy";
            if (ownerWindow) ownerWindow->show(std::u16string(kDxfBusyMessage));
        } else if (failure == FileReadFailure::CannotOpen) {
            status = u"error";
            if (ownerWindow) ownerWindow->show(std::u16string(kDxfErrorMessage));
        }
        // The version is taken when the batches end normally or stop at a failed pair.
        collected = reader.version();
    } catch (const GivenUp&) {
        // The caller gave the read up: no box, the caller says so.
        endRead(store, version, collected);
        // The store is finished before the rethrow, so it still gets its default layer and decoded
        // texts.
        throw;
    } catch (const std::exception&) {
        // Any other exception, such as one from counting rows, gives "error" and leaves the
        // collected version empty.
        status = u"error";
        if (ownerWindow) ownerWindow->show(std::u16string(kDxfErrorMessage));
    }
    // Reached after a finished read, a pair failure or a caught exception.
    endRead(store, version, collected);
}

}  // namespace velmora
