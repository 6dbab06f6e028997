/*
 * Tests the 8-bit palettised BMP encoder and decoder and the file load and save around them.
 * Encoded output is checked byte by byte, round trips must be exact both ways, and other
 * well-formed variants (top-down rows, a short colour table, a larger header with a gap) must
 * decode to the same canvas. Every truncation and each altered header field must throw BmpError
 * with a fixed phrase. Helpers build reproducible random canvases on the default palette and patch
 * little-endian fields in place. File tests run in a temporary folder and check that a save
 * replaces the old file, that a failed save leaves nothing behind and that messages name files
 * whose names use non-ASCII characters.
 */
#include "render/bmp_file.h"
#include "render/png_file.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One random byte per pixel, so indexes span all 256 palette entries; the seed makes the canvas
// repeatable.
Canvas sampleCanvas(int w, int h, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
    return Canvas(w, h, defaultPalette(), std::move(pixels));
}

// Writes least significant byte first, as BMP stores its fields; at + 3 must be inside b, since
// operator[] is unchecked.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void expectSameCanvas(const Canvas& a, const Canvas& b) {
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    EXPECT_EQ(a.palette(), b.palette());
    EXPECT_EQ(a.pixels(), b.pixels());
}

// A missing or unreadable file yields an empty vector, as the stream fails at once.
Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(BmpFile, EncodedLayout) {
    const Canvas c = sampleCanvas(5, 3);  // rows padded to 8 bytes
    const Bytes b = encodeBmp(c);
    // 14-byte file header, 40-byte info header, 256 four-byte colour entries, then 3 rows of 5
    // pixels each padded to a multiple of 4: 14 + 40 + 1024 + 24 = 1102.
    ASSERT_EQ(b.size(), 14u + 40 + 1024 + 8 * 3);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(b[10], 0x36);  // pixels at 1078
    EXPECT_EQ(b[11], 0x04);
    EXPECT_EQ(b[28], 8);      // bits per pixel
    // The colours-used field at 46 holds 256 = 0x100, so its second byte is 1.
    EXPECT_EQ(b[46 + 1], 1);  // 256 colours
    EXPECT_EQ(b[54 + 4 * 1 + 2], 0xFF);  // entry 1 red: B G R 0
    EXPECT_EQ(b[54 + 4 * 1], 0);
    // The first row in the file is the bottom row of the image.
    EXPECT_EQ(b[1078], c.pixelIndex(0, 2));
    // Each file row takes 8 bytes, so the second row starts 8 on and holds image row 1.
    EXPECT_EQ(b[1078 + 8], c.pixelIndex(0, 1));
    EXPECT_EQ(b[1078 + 5], 0);  // padding
}

TEST(BmpFile, RoundTripsBitForBit) {
    // Widths 1, 7, 4 and 120 give row padding of 3, 1, 0 and 0 bytes.
    for (auto [w, h] : {std::pair{120, 100}, {1, 1}, {7, 3}, {4, 9}}) {
        const Canvas c = sampleCanvas(w, h, static_cast<unsigned>(w * 31 + h));
        const Bytes first = encodeBmp(c);
        const Canvas back = decodeBmp(first);
        expectSameCanvas(back, c);
        // Re-encoding the decoded canvas must give the same bytes, so decoding drops nothing the
        // encoder writes.
        EXPECT_EQ(encodeBmp(back), first);
    }
    testsupport::TempDir dir;
    const Canvas c = sampleCanvas(33, 17);
    saveBmpFile(c, dir / "t.bmp");
    EXPECT_EQ(readFile(dir / "t.bmp"), encodeBmp(c));
    expectSameCanvas(loadBmpFile(dir / "t.bmp"), c);
    saveBmpFile(sampleCanvas(2, 2), dir / "t.bmp");  // replaces the old file
    EXPECT_EQ(loadBmpFile(dir / "t.bmp").width(), 2);
    // Only t.bmp remains, so saving leaves no extra file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(BmpFile, ReadsOtherWellFormedVariants) {
    const Canvas c = sampleCanvas(3, 2);
    // Top-down rows.
    Bytes topDown = encodeBmp(c);
    // A negative height at offset 22 marks top-down rows; with two 4-byte rows, swapping them
    // keeps the same image.
    put32(topDown, 22, static_cast<std::uint32_t>(-2));
    std::swap_ranges(topDown.begin() + 1078, topDown.begin() + 1082, topDown.begin() + 1082);
    expectSameCanvas(decodeBmp(topDown), c);

    // A short colour table: two entries, the rest black; image size left 0.
    const Canvas twoColours(3, 2, defaultPalette(), {0, 1, 1, 1, 0, 0});
    Bytes b = encodeBmp(twoColours);
    // Keeps only the first two table entries (8 bytes), then fixes file size, pixel offset 62,
    // colours used 2 and an image size of 0.
    b.erase(b.begin() + 54 + 8, b.begin() + 1078);
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, 54 + 8);
    put32(b, 46, 2);
    put32(b, 34, 0);
    const Canvas read = decodeBmp(b);
    EXPECT_EQ(read.pixels(), twoColours.pixels());
    // Entry 1 of the default palette is red, 0x0000FF here; entries past the short table read as
    // black.
    EXPECT_EQ(read.palette()[1], 0x0000FFu);
    EXPECT_EQ(read.palette()[2], 0u);

    // A 108-byte header, with a gap before the pixels.
    Bytes v4 = encodeBmp(c);
    // The header grows from 40 to 108 bytes by 68 zeros, and 12 filler bytes follow the table, so
    // pixels start at 1078 + 68 + 12 = 1158.
    put32(v4, 14, 108);
    v4.insert(v4.begin() + 54, 68, 0);
    v4.insert(v4.begin() + 1078 + 68, 12, 0xEE);
    put32(v4, 2, static_cast<std::uint32_t>(v4.size()));
    put32(v4, 10, 1078 + 80);
    expectSameCanvas(decodeBmp(v4), c);
}

TEST(BmpFile, RefusesEveryTruncation) {
    const Bytes good = encodeBmp(sampleCanvas(3, 2));
    // Every prefix from 0 bytes up to one short of the whole file; the size field spans bytes 2 to
    // 5, so it can only be patched from 6 bytes on.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(decodeBmp(cut), BmpError) << n << " bytes";
        Bytes honest = cut;  // a file size field that agrees does not help
        if (honest.size() >= 6) put32(honest, 2, static_cast<std::uint32_t>(honest.size()));
        EXPECT_THROW(decodeBmp(honest), BmpError) << n << " bytes";
    }
}

TEST(BmpFile, RefusesLyingAndForeignHeaders) {
    const Bytes good = encodeBmp(sampleCanvas(3, 2));
    // Each case changes one or two fields of a good 3 by 2 file. A width of 300 needs 2 rows of
    // 300 bytes and a height of 3 needs 12 bytes where 8 exist; offset 1000 points into the table;
    // with 16 colours in use, index 16 is out of range.
    const std::pair<const char*, std::function<void(Bytes&)>> cases[] = {
        {"magic", [](Bytes& b) { b[0] = 'P'; }},
        {"file size too large", [](Bytes& b) { put32(b, 2, static_cast<std::uint32_t>(b.size() + 1)); }},
        {"file size too small", [](Bytes& b) { put32(b, 2, 100); }},
        {"trailing bytes", [](Bytes& b) { b.push_back(0); put32(b, 2, static_cast<std::uint32_t>(b.size())); }},
        {"reserved", [](Bytes& b) { b[6] = 1; }},
        {"core header", [](Bytes& b) { put32(b, 14, 12); }},
        {"huge header", [](Bytes& b) { put32(b, 14, 0xFFFFFFF0u); }},
        {"zero width", [](Bytes& b) { put32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { put32(b, 18, static_cast<std::uint32_t>(-3)); }},
        {"width beyond the limit", [](Bytes& b) { put32(b, 18, 10001); }},
        {"wider than the data", [](Bytes& b) { put32(b, 18, 300); }},
        {"zero height", [](Bytes& b) { put32(b, 22, 0); }},
        {"most negative height", [](Bytes& b) { put32(b, 22, 0x80000000u); }},
        {"taller than the data", [](Bytes& b) { put32(b, 22, 3); }},
        {"planes", [](Bytes& b) { put16(b, 26, 2); }},
        {"24 bits", [](Bytes& b) { put16(b, 28, 24); }},
        {"4 bits", [](Bytes& b) { put16(b, 28, 4); }},
        {"run-length", [](Bytes& b) { put32(b, 30, 1); }},
        {"bit fields", [](Bytes& b) { put32(b, 30, 3); }},
        {"image size", [](Bytes& b) { put32(b, 34, 7); }},
        {"too many colours", [](Bytes& b) { put32(b, 46, 257); }},
        {"important colours", [](Bytes& b) { put32(b, 46, 16); put32(b, 50, 17); }},
        {"pixels inside the table", [](Bytes& b) { put32(b, 10, 1000); }},
        {"pixels past the end", [](Bytes& b) { put32(b, 10, 0xFFFFFFFFu); }},
        {"pixel beyond the table", [](Bytes& b) {
             put32(b, 46, 16);
             b[1078] = 16;
         }},
    };
    for (const auto& [name, mutate] : cases) {
        Bytes b = good;
        mutate(b);
        try {
            decodeBmp(b);
            // ADD_FAILURE records the failure and goes on to the next case.
            ADD_FAILURE() << name << " was accepted";
        } catch (const BmpError& e) {
            EXPECT_NE(std::strstr(e.what(), "not a usable BMP file"), nullptr) << name;
        }
    }
}

TEST(BmpFile, LoadRefusesMissingFoldersAndForeignFiles) {
    testsupport::TempDir dir;
    EXPECT_THROW(loadBmpFile(dir / "missing.bmp"), BmpError);
    EXPECT_THROW(loadBmpFile(dir.path()), BmpError);
    // The text is long enough to hold both headers, so the failure message, not a short read, is
    // what is checked for the file name.
    const auto text = dir.write("text.bmp", "just some text, not an image at all, long enough for headers...");
    try {
        loadBmpFile(text);
        ADD_FAILURE() << "a text file was accepted";
    } catch (const BmpError& e) {
        EXPECT_NE(std::string(e.what()).find("text.bmp"), std::string::npos);
    }
}

TEST(BmpFile, MessagesNameFilesOutsideTheAnsiCodePage) {
    testsupport::TempDir dir;
    // Returns what() of any std::exception, or "no error", so a call that throws nothing fails the
    // find.
    const auto message = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message([&] { loadBmpFile(dir.path() / std::u8string(u8"한글-ü.bmp")); }).find("한글-ü.bmp"),
              std::string::npos);
    // The parent folder does not exist, so saving the PNG must fail and name the file.
    const auto unwritable = dir.path() / std::u8string(u8"없음") / std::u8string(u8"그림-ü.png");
    EXPECT_NE(message([&] { saveImageFile(sampleCanvas(2, 2), unwritable); }).find("그림-ü.png"), std::string::npos);
}

TEST(BmpFile, SaveFailureLeavesNoFile) {
    testsupport::TempDir dir;
    EXPECT_ANY_THROW(saveBmpFile(sampleCanvas(2, 2), dir / "no" / "such" / "folder.bmp"));
    std::filesystem::create_directory(dir / "taken");
    EXPECT_ANY_THROW(saveBmpFile(sampleCanvas(2, 2), dir / "taken"));  // a folder is in the way
    // The failed save must not remove the folder in its way, and no other file may be left in dir.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace velmora
