// dxflib_count FILE: the peer parser of the benchmark. Parses a DXF with
// Debian's libdxflib and only counts what it reports, storing nothing, so its
// time is the parse alone.
#include <cstdio>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

namespace {

struct Counter : DL_CreationAdapter {
    long entities = 0;
    long vertices = 0;
    void addLine(const DL_LineData&) override { ++entities; }
    void addArc(const DL_ArcData&) override { ++entities; }
    void addCircle(const DL_CircleData&) override { ++entities; }
    void addPolyline(const DL_PolylineData&) override { ++entities; }
    void addVertex(const DL_VertexData&) override { ++vertices; }
    void addText(const DL_TextData&) override { ++entities; }
    void addMText(const DL_MTextData&) override { ++entities; }
    void addInsert(const DL_InsertData&) override { ++entities; }
    void addAttribute(const DL_AttributeData&) override { ++entities; }
    void addPoint(const DL_PointData&) override { ++entities; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dxflib_count FILE\n", stderr);
        return 2;
    }
    Counter counter;
    DL_Dxf dxf;
    if (!dxf.in(argv[1], &counter)) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::printf("%ld entities, %ld vertices\n", counter.entities, counter.vertices);
    return 0;
}
