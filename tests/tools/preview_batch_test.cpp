// velmora-tool preview over folders and files at once (--out-dir): every
// picture is the one the single-file preview makes, whatever the number of
// workers; a file that fails does not stop the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/utf.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::runTool;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A drawing of `lines` lines, as a DXF of its ENTITIES section alone.
std::string drawing(int lines) {
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < lines; ++i)
        dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i + 3) + "\n21\n" +
               std::to_string(2 * i % 7) + "\n";
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

struct PreviewBatch : ::testing::Test {
    void SetUp() override {
        fs::create_directories(dir / "in/sub/深い");
        dir.write("in/a.dxf", drawing(3));
        dir.write("in/sub/b.DXF", drawing(7));
        dir.write("in/sub/深い/図面.dxf", drawing(12));
        dir.write("in/sub/binary.dxf", "AC1032 and binary after it");
        dir.write("in/notes.txt", "not a drawing");
        dir.write("loose.dxf", drawing(1));
    }
    testsupport::TempDir dir;
};

TEST_F(PreviewBatch, EveryPictureIsTheSinglePreviewsAtItsRelativePath) {
    const struct {
        const char* name;
        std::string picture;
    } expected[] = {{"a", "a.png"}, {"b", "sub/b.png"}, {"図面", "sub/深い/図面.png"}, {"binary", "sub/binary.png"},
                    {"loose", "loose.png"}};
    for (const char* jobs : {"1", "2", "5"}) {
        SCOPED_TRACE(jobs);
        const fs::path out = dir / ("out" + std::string(jobs));
        const auto run = runTool({"preview", (dir / "in").string(), (dir / "loose.dxf").string(), "--out-dir",
                                  out.string(), "--size", "64x48", "--jobs", jobs});
        EXPECT_EQ(run.exitCode, 3);  // one drawing gave the cross
        EXPECT_TRUE(run.out.starts_with("preview: 5 files, 4 drawn, 1 crossed, 0 failed, ")) << run.out;
        for (const auto& e : expected) {
            const fs::path source = e.picture == "loose.png" ? dir / "loose.dxf" : fs::path();
            const fs::path single = dir / (std::string("single-") + e.name + ".png");
            fs::path input = dir / "in" / e.picture;
            input.replace_extension(e.name == std::string("b") ? ".DXF" : ".dxf");
            runTool({"preview", (source.empty() ? input : source).string(), single.string(), "--size", "64x48"});
            EXPECT_EQ(bytesOf(out / e.picture), bytesOf(single)) << e.picture;
        }
        EXPECT_FALSE(fs::exists(out / "notes.png"));
    }
    // BMP on request; a picture that cannot be written fails, the others go on.
    fs::create_directories(dir / "outbmp");
    dir.write("outbmp/sub", "a file where a folder should be");
    const auto run = runTool({"preview", (dir / "in").string(), "--out-dir", (dir / "outbmp").string(), "--format", "bmp"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.starts_with("preview: 4 files, 1 drawn, 0 crossed, 3 failed, ")) << run.out;
    EXPECT_NE(run.err.find("sub/b.DXF: "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(dir / "outbmp/a.bmp"));
}

// Names that would give one picture get pictures apart, counted; a value
// holding control sequences reaches the terminal escaped; a name too long
// for a temporary's suffix is written; a file that is no DXF says so.
TEST_F(PreviewBatch, CollidingLongAndHostileNames) {
    fs::create_directories(dir / "odd");
    dir.write("odd/a.dxf", drawing(1));
    dir.write("odd/a.DXF", drawing(2));
    dir.write("odd/A.dxf", drawing(3));
    dir.write("odd/" + std::string(240, 'n') + ".dxf", drawing(1));
    dir.write("odd/escape.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nbad\x1b]0;owned\x07" "end\n0\nENDSEC\n0\nEOF\n");
    const auto run = runTool({"preview", (dir / "odd").string(), "--out-dir", (dir / "pictures").string()});
    EXPECT_TRUE(run.out.starts_with("preview: 5 files, 4 drawn, 1 crossed, 0 failed, 2 renamed, ")) << run.out;
    for (const char* picture : {"A.png", "a (2).png", "a (3).png"}) EXPECT_TRUE(fs::exists(dir / "pictures" / picture)) << picture;
    EXPECT_TRUE(fs::exists(dir / "pictures" / (std::string(240, 'n') + ".png")));
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("bad\\x1B]0;owned\\x07end"), std::string::npos) << run.err;

    const auto single = runTool({"preview", (dir / "in/notes.txt").string(), (dir / "notes.png").string()});
    EXPECT_EQ(single.exitCode, 3);
    EXPECT_NE(single.err.find("not an ASCII DXF file"), std::string::npos) << single.err;
}

// A preview past its time limit is given up with the cross and a word; the
// batch goes on with the next file. The drawing takes many seconds at this
// size (thousands of large distinct glyphs); the limit is one.
TEST_F(PreviewBatch, APreviewPastItsTimeLimitIsGivenUp) {
    std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 20000; ++i)
        dxf += "0\nTEXT\n10\n" + std::to_string(i % 64 * 10) + "\n20\n" + std::to_string(i / 64 * 10) +
               "\n40\n200\n1\n" + utf16ToUtf8(std::u16string(1, static_cast<char16_t>(0x4E00 + i))) + "\n";
    fs::create_directories(dir / "slow");
    dir.write("slow/kanji.dxf", dxf + "0\nENDSEC\n0\nEOF\n");
    dir.write("slow/quick.dxf", drawing(2));
    const auto single = runTool({"preview", (dir / "slow/kanji.dxf").string(), (dir / "k.png").string(), "--size",
                                 "2048x2048", "--time-limit", "1"});
    EXPECT_EQ(single.exitCode, 3);
    EXPECT_NE(single.err.find("given up"), std::string::npos) << single.err;
    const auto batch = runTool({"preview", (dir / "slow").string(), "--out-dir", (dir / "slowout").string(), "--size",
                                "2048x2048", "--time-limit", "1"});
    EXPECT_TRUE(batch.out.starts_with("preview: 2 files, 1 drawn, 1 crossed, 0 failed, ")) << batch.out;
    EXPECT_EQ(runTool({"preview", (dir / "slow/quick.dxf").string(), (dir / "q.png").string(), "--time-limit", "0"})
                  .exitCode,
              2);
}

TEST_F(PreviewBatch, UsageErrors) {
    const std::string in = (dir / "in").string(), out = (dir / "out").string();
    const std::vector<std::string> cases[] = {
        {"preview", "--out-dir", out},
        {"preview", in, "--out-dir", out, "--format", "gif"},
        {"preview", in, "--out-dir", out, "--jobs", "0"},
        {"preview", (dir / "missing").string(), "--out-dir", out},
        {"preview", (dir / "in/a.dxf").string(), (dir / "loose.dxf").string(), in, "--out-dir", out},
        {"preview", (dir / "loose.dxf").string(), (dir / "x.png").string(), "--jobs", "2"},
        {"preview", (dir / "loose.dxf").string(), (dir / "x.png").string(), "--format", "jpeg"},
    };
    for (const auto& args : cases) EXPECT_EQ(runTool(args).exitCode, 2) << args[1];
    // The same name twice: both would give out/a.png.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace velmora
