// velmora-tool dump-items run as a user runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "tools/store_json.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

using namespace velmora;

namespace {

using testsupport::quote;
using testsupport::runTool;
using testsupport::ToolRun;

// The bundled sample read by the first two tests; the counts and rows they check are the ones this
// sample gives.
const std::string kSample = std::string(VELMORA_SOURCE_DIR) + "/samples/items/flange.txt";

// The exit code of velmora-tool with its address space capped at `capMiB`
// and its output thrown away.
int exitUnderMemoryCap(const std::vector<std::string>& args, std::size_t capMiB) {
    // ulimit -v takes kibibytes, hence the factor 1024: a cap of 296 MiB becomes ulimit -v 303104.
    // The && starts the tool only when the limit was set, and the limit holds for the shell and
    // for the tool it starts.
    std::string command = "ulimit -v " + std::to_string(capMiB * 1024) + " && LC_ALL=C " +
                          quote(std::string(VELMORA_BIN_DIR) + "/velmora-tool");
    for (const std::string& a : args) command += " " + quote(a);
    // Both output streams are dropped, so only the exit status tells how the run went.
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // A run ended by a signal gives -1, so it can never pass as exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(DumpItems, BundledSamplePrintsTheStoreAndCounts) {
    ToolRun run = runTool({"dump-items", kSample});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole standard output is read as one JSON document.
    StoreJson json = StoreJson::parse(run.out);
    EXPECT_EQ(json["counts"], StoreJson::parse(R"({"result": true, "lines": 2, "arcs": 1, "circles": 6,
        "polylines": 1, "attributes": 1, "items": 12})"));
    EXPECT_EQ(json.size(), 28u);  // 25 tables, dwgCodePage, drawingExtents, counts
    EXPECT_EQ(json["modelLines"].size(), 2u);
    EXPECT_EQ(json["modelLines"][0]["layer"], "\xE4\xB8\xAD\xE5\xBF\x83\xE7\xB7\x9A");  // 中心線 from code page 932
    EXPECT_EQ(json["modelLines"][0]["st"], StoreJson::parse("[-60.0, 0.0, 0.0]"));
    EXPECT_EQ(json["modelLines"][0]["code210"], StoreJson::parse("[0.0, 0.0, 0.0]"));
    EXPECT_NEAR(json["modelArcs"][0]["st"].get<double>(), 22.5, 1e-9);
    EXPECT_NEAR(json["modelArcs"][0]["ed"].get<double>(), 67.5, 1e-9);
    EXPECT_EQ(json["modelLwpVertices"].size(), 4u);
    EXPECT_EQ(json["modelLwpVertices"][1]["code42"], 1.0);
    // Reading an item list fills neither the layer table nor dwgCodePage, so both stay empty here.
    EXPECT_TRUE(json["layers"].empty());
    EXPECT_EQ(json["dwgCodePage"], "");
}

TEST(DumpItems, NormalizedTurnsPolylinesAndCurvesIntoLines) {
    // The run without --normalized is the baseline for the line count and the extents below.
    ToolRun plain = runTool({"dump-items", kSample});
    ToolRun run = runTool({"dump-items", kSample, "--normalized"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    StoreJson json = StoreJson::parse(run.out);
    EXPECT_TRUE(json["modelLwps"].empty());
    EXPECT_TRUE(json["modelLwpVertices"].empty());
    // Normalizing turns the polyline and curves into line rows, so the line table grows while both
    // polyline tables are left empty.
    EXPECT_GT(json["modelLines"].size(), StoreJson::parse(plain.out)["modelLines"].size());
    EXPECT_EQ(json["counts"]["lines"], 2);  // the counts are the reader's
    // The extents the thumbnail fits ("120.00 x 120.00"); the rows have their pens.
    const StoreJson& extents = json["drawingExtents"];
    // The extents' width and height, max minus min in x and in y, are each 120.
    EXPECT_NEAR(extents[1][0].get<double>() - extents[0][0].get<double>(), 120, 1e-9);
    EXPECT_NEAR(extents[1][1].get<double>() - extents[0][1].get<double>(), 120, 1e-9);
    // Without --normalized the extents stay all zeros.
    EXPECT_EQ(StoreJson::parse(plain.out)["drawingExtents"], StoreJson::parse("[[0.0, 0.0, 0.0], [0.0, 0.0, 0.0]]"));
}

// dump --normalized prints the extents the preview fits, as dump-items does.
TEST(Dump, NormalizedPrintsTheExtentsThePreviewFits) {
    testsupport::TempDir dir;
    // A single LINE from (-2, 1) to (10, 5) on layer 0. Its extents are the smallest and largest
    // corners, (-2, 1, 0) and (10, 5, 0).
    auto file = dir.write("line.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n-2\n20\n1\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n");
    ToolRun run = runTool({"dump", file.string(), "--normalized"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(StoreJson::parse(run.out)["drawingExtents"], StoreJson::parse("[[-2.0, 1.0, 0.0], [10.0, 5.0, 0.0]]"));
}

TEST(DumpItems, DecimalSeparatorOption) {
    testsupport::TempDir dir;
    // The item list writes its numbers with commas. With "," as the separator, 1,5 reads as 1.5,
    // -2,25 as -2.25 and the radius 0,5 as 0.5.
    auto file = dir.write("items.txt", "((0 . CIRCLE) (10 1,5 -2,25 0) (40 . 0,5))\r\n");
    ToolRun comma = runTool({"dump-items", file.string(), "--decimal-separator", ","});
    ASSERT_EQ(comma.exitCode, 0) << comma.err;
    StoreJson json = StoreJson::parse(comma.out);
    EXPECT_EQ(json["modelCircles"][0]["center"], StoreJson::parse("[1.5, -2.25, 0.0]"));
    EXPECT_EQ(json["modelCircles"][0]["hankei"], 0.5);

    ToolRun point = runTool({"dump-items", file.string(), "--decimal-separator", "."});
    // With the point as the separator, the same radius text reads as 0.0.
    EXPECT_EQ(StoreJson::parse(point.out)["modelCircles"][0]["hankei"], 0.0);
}

TEST(DumpItems, MissingFileIsAnErrorAndEmptyFileIsNoResult) {
    testsupport::TempDir dir;
    // A file that does not exist exits with 1, prints nothing to standard output and names the
    // file in the error output.
    ToolRun missing = runTool({"dump-items", (dir / "nothing.txt").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos);

    // An empty file is not an error. It exits with 0 and gives a document whose counts say result
    // false and 0 items, with empty tables.
    ToolRun empty = runTool({"dump-items", dir.write("empty.txt", "").string()});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    StoreJson json = StoreJson::parse(empty.out);
    EXPECT_EQ(json["counts"]["result"], false);
    EXPECT_EQ(json["counts"]["items"], 0);
    EXPECT_TRUE(json["modelLines"].empty());
}

TEST(DumpItems, BadInputGivesAClearErrorNotACrash) {
    testsupport::TempDir dir;
    // 1e400 lies beyond the double range; reading it ends with exit 1 and an error that mentions
    // overflow.
    ToolRun overflow = runTool({"dump-items", dir.write("big.txt", "((0 . CIRCLE) (40 . 1e400))\r\n").string()});
    EXPECT_EQ(overflow.exitCode, 1);
    EXPECT_NE(overflow.err.find("overflow"), std::string::npos);

    std::string garbage;
    // 7919 is odd, so every 256 consecutive values of i give each byte value once. All byte
    // values, NUL and control bytes among them, therefore appear in the 5000 bytes.
    for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
    ToolRun binary = runTool({"dump-items", dir.write("garbage.bin", garbage).string()});
    EXPECT_EQ(binary.exitCode, 0) << binary.err;
    // For binary input only two things are checked: exit 0 and valid JSON. The content is not
    // compared.
    EXPECT_TRUE(StoreJson::accept(binary.out));
}

TEST(DumpItems, UsageErrorsExitWith2) {
    // Each of these argument lists exits with code 2: no input file, a --size option, a
    // two-character separator, and two input files.
    EXPECT_EQ(runTool({"dump-items"}).exitCode, 2);
    EXPECT_EQ(runTool({"dump-items", kSample, "--size", "10x10"}).exitCode, 2);
    EXPECT_EQ(runTool({"dump-items", kSample, "--decimal-separator", "ab"}).exitCode, 2);
    EXPECT_EQ(runTool({"dump-items", kSample, kSample}).exitCode, 2);
}

// Item lists built to exhaust memory are read within the rows they make plus
// a little more than the file: the cap is three times the rows (a table may
// hold twice its rows while it grows), twice the file and 256 MiB for the
// program itself; each case took gigabytes once.
TEST(DumpItems, HostileItemListsStayWithinAMemoryCap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address space cap";
#endif
    constexpr std::size_t kMiB = 1 << 20;
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        std::size_t rowBytes;
    };
    const std::string line = "(0 . LINE)\n";
    // The polyline declares 2147483647 vertices under code 90 but gives only one point.
    const std::string polyline = "((0 . LWPOLYLINE) (90 . 2147483647) (10 1 2))\n";
    // rowBytes is what the rows themselves may take. Spaces make no item and get nothing. The
    // vertices case allows one vertex per four bytes of text plus one polyline per line written.
    // The lines case allows one line row per 11-byte "(0 . LINE)\n".
    const std::vector<Case> cases = {
        {"spaces", "(10" + std::string(20 * kMiB, ' '), 0},
        {"vertices", [&] { std::string t; while (t.size() < 2 * kMiB) t += polyline; return t; }(),
         2 * kMiB / 4 * sizeof(TLwpVer) + 2 * kMiB / polyline.size() * sizeof(TLwpBlk)},
        {"lines", [&] { std::string t; while (t.size() < 5 * kMiB) t += line; return t; }(),
         5 * kMiB / line.size() * sizeof(TAcadLineBlk)},
    };
    for (const Case& c : cases) {
        // Worked example for spaces: the text is 20 MiB plus 3 bytes and rowBytes is 0, so the cap
        // is (0 + 40 MiB + 6) / 1 MiB + 256 = 296 MiB.
        const std::size_t capMiB = (3 * c.rowBytes + 2 * c.text.size()) / kMiB + 256;
        // Each case is written to a file named after it and must still exit with 0 under its cap.
        EXPECT_EQ(exitUnderMemoryCap({"dump-items", dir.write(c.name, c.text).string()}, capMiB), 0)
            << c.name << " under " << capMiB << " MiB";
    }
}
