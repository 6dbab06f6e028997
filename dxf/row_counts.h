// The rows a DXF file will give each table, counted in a quick pass over its
// lines before it is read, so the reader can size every table once: no table
// moves while it fills and none keeps the slack of doubling. The counts are
// bounds for a well-formed file; a count off either way only changes how
// often a table grows, never what is read.
#pragma once

#include <cstddef>

#include "platform/files.h"
#include "store/drawing_store.h"

namespace velmora {

struct DxfRowCounts {
    std::size_t blocks = 0;
    std::size_t lines[2] = {}, circles[2] = {}, arcs[2] = {}, lwps[2] = {}, vertices[2] = {}, texts[2] = {},
                solids[2] = {}, ellipses[2] = {};  // [0] model, [1] block definitions
    std::size_t bulges[2] = {};  // polyline vertices with a bulge: arcs once decomposed
    std::size_t inserts = 0, faces = 0, leaders = 0, splines = 0, dimensions = 0;  // the model's

    DxfRowCounts& operator+=(const DxfRowCounts& other);
    bool operator==(const DxfRowCounts&) const = default;
};

// Counts the entity starts of the BLOCKS and ENTITIES sections, and the
// vertices of polylines and their bulges, in the file's ASCII keywords (the same bytes in
// every encoding a DXF file is read in). Nothing when the file cannot be read.
// With bothCores the two halves of the file are counted at once.
DxfRowCounts countDxfRows(ReadableFile& file, bool bothCores = false);

// Makes room in the store's tables for the counted rows, and for the lines
// and arcs the polylines become.
void reserveDxfRows(DrawingStore& store, const DxfRowCounts& counts);

}  // namespace velmora
