/*
 * Writes and reads uncompressed 8-bit palette BMP images for a Canvas. encodeBmp always emits a
 * 14-byte file header, a 40-byte info header and 256 colour entries, then the rows bottom-up, each
 * padded with zeros to a multiple of four bytes. decodeBmp checks each header field against the
 * real byte count before it reads the colour table or pixels, and refuses anything else with a
 * BmpError stating why. loadBmpFile reads in chunks up to a size cap and puts the file name in
 * front of any error; saveBmpFile writes through writeFileAtomically.
 */
#include "render/bmp_file.h"

#include <fstream>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/utf.h"

namespace velmora {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteEntries = 256;
constexpr std::uint32_t kBiRgb = 0;

// Rows are padded to four bytes: width 5 gives 8, width 8 stays 8.
std::size_t rowStride(int width) { return (static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }

// The largest file the reader accepts: a full-size image with the largest
// header and colour table.
constexpr std::size_t kMaxFileSize = kFileHeaderSize + 124 + 4 * kPaletteEntries +
                                     static_cast<std::size_t>(kMaxBmpSide) * kMaxBmpSide;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Little-endian fields of a byte range whose length has been checked.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Callers must already know that at + 1, or at + 3 for u32, lies inside the range.
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

private:
    std::span<const std::uint8_t> bytes_;
};

// Every refusal of decodeBmp goes through here, so all its messages start alike and loadBmpFile
// can add the file name in front.
[[noreturn]] void refuse(const std::string& why) { throw BmpError("not a usable BMP file: " + why); }

std::string num(long long v) { return std::to_string(v); }

}  // namespace

std::vector<std::uint8_t> encodeBmp(const Canvas& canvas) {
    const std::size_t stride = rowStride(canvas.width());
    const std::size_t imageSize = stride * canvas.height();
    // Pixels start after both headers and 256 four-byte colour entries: 14 + 40 + 1024 = 1078.
    const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize + 4 * kPaletteEntries;
    std::vector<std::uint8_t> out;
    out.reserve(offBits + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(offBits + imageSize));
    put16(out, 0);
    put16(out, 0);
    put32(out, static_cast<std::uint32_t>(offBits));
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(canvas.width()));
    put32(out, static_cast<std::uint32_t>(canvas.height()));  // positive: rows bottom-up
    put16(out, 1);                                            // planes
    put16(out, 8);                                            // bits per pixel
    put32(out, kBiRgb);
    put32(out, static_cast<std::uint32_t>(imageSize));
    put32(out, 0);  // pixels per metre, x and y: unspecified
    put32(out, 0);
    put32(out, kPaletteEntries);
    put32(out, 0);  // all colours important
    for (TColor c : canvas.palette()) {
        // TColor holds red in its low byte and blue in bits 16 to 23; the file wants blue, green,
        // red and a zero byte.
        out.push_back(static_cast<std::uint8_t>(c >> 16));  // blue
        out.push_back(static_cast<std::uint8_t>(c >> 8));   // green
        out.push_back(static_cast<std::uint8_t>(c));        // red
        out.push_back(0);
    }
    const auto& pixels = canvas.pixels();
    // With a positive height the file's first row is the bottom one, so canvas rows go out from
    // last to first.
    for (int y = canvas.height() - 1; y >= 0; --y) {
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * canvas.width();
        out.insert(out.end(), row, row + canvas.width());
        out.insert(out.end(), stride - canvas.width(), 0);
    }
    return out;
}

Canvas decodeBmp(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    // 54 bytes cover every field read below, the last being the important-colours count at offset
    // 50.
    if (size < kFileHeaderSize + kInfoHeaderSize) refuse("only " + num(size) + " bytes, too short for the headers");
    const FieldReader f(bytes);
    if (bytes[0] != 'B' || bytes[1] != 'M') refuse("it does not begin with BM");
    // The header's size must match the file exactly, so trailing or missing bytes are both
    // refused.
    if (f.u32(2) != size) refuse("the header gives " + num(f.u32(2)) + " bytes, the file has " + num(size));
    if (f.u16(6) != 0 || f.u16(8) != 0) refuse("reserved header fields are not zero");
    const std::uint32_t offBits = f.u32(10);

    const std::uint32_t infoSize = f.u32(14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124)
        refuse("unsupported info header of " + num(infoSize) + " bytes");
    if (kFileHeaderSize + infoSize > size) refuse("the info header runs past the end of the file");
    const std::int32_t width = f.i32(18);
    const std::int32_t rawHeight = f.i32(22);
    if (width < 1 || width > kMaxBmpSide) refuse("width " + num(width) + " is outside 1 to " + num(kMaxBmpSide));
    // The range is tested before negation, so the most negative int is never negated; a negative
    // height means rows stored top-down.
    if (rawHeight == 0 || rawHeight < -kMaxBmpSide || rawHeight > kMaxBmpSide)
        refuse("height " + num(rawHeight) + " is outside 1 to " + num(kMaxBmpSide));
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (f.u16(26) != 1) refuse(num(f.u16(26)) + " colour planes");
    if (f.u16(28) != 8) refuse(num(f.u16(28)) + " bits per pixel; only 8-bit palette images are read");
    if (f.u32(30) != kBiRgb) refuse("compression " + num(f.u32(30)) + "; only uncompressed images are read");
    const std::size_t stride = rowStride(width);
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    const std::uint32_t declaredImage = f.u32(34);
    // Zero in this field is accepted; any other value must equal stride times height.
    if (declaredImage != 0 && declaredImage != imageSize)
        refuse("the header gives " + num(declaredImage) + " image bytes, " + num(width) + " x " +
               num(height) + " needs " + num(imageSize));
    const std::uint32_t clrUsed = f.u32(46);
    if (clrUsed > kPaletteEntries) refuse(num(clrUsed) + " palette entries, more than 256");
    // A colour count of zero means all 256 entries.
    const std::size_t colours = clrUsed == 0 ? kPaletteEntries : clrUsed;
    if (f.u32(50) > colours) refuse("more important colours than palette entries");

    const std::size_t paletteAt = kFileHeaderSize + infoSize;
    // The colour table follows the info header directly, so the pixel offset must leave room for
    // all of it.
    if (offBits < paletteAt + 4 * colours) refuse("the pixels would overlap the headers or colour table");
    // Pixel data must end exactly at the file's end: width 3 and height 2 need stride 4 and 8
    // bytes, so with offBits 1078 the file must be 1086 bytes.
    if (offBits > size || size - offBits != imageSize)
        refuse("the pixel data takes " + num(size > offBits ? size - offBits : 0) + " bytes, " +
               num(width) + " x " + num(height) + " needs " + num(imageSize));

    // Entries past the declared count stay zero; pixels cannot reach them, since any index from
    // colours on is refused below.
    Palette palette{};
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = paletteAt + 4 * i;
        palette[i] = static_cast<TColor>(bytes[at + 2]) | (static_cast<TColor>(bytes[at + 1]) << 8) |
                     (static_cast<TColor>(bytes[at]) << 16);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        const std::size_t source = offBits + stride * static_cast<std::size_t>(row);
        // In a bottom-up file, file row 0 becomes the canvas's last row.
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = bytes[source + x];
            if (index >= colours)
                refuse("pixel (" + num(x) + ", " + num(y) + ") uses colour " + num(index) + " of " + num(colours));
            pixels[static_cast<std::size_t>(y) * width + x] = index;
        }
    }
    return Canvas(width, height, palette, std::move(pixels));
}

void saveBmpFile(const Canvas& canvas, const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = encodeBmp(canvas);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!writeFileAtomically(file, view)) throw std::runtime_error("cannot write " + utf8OfPath(file));
}

Canvas loadBmpFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw BmpError(utf8OfPath(file) + ": no such BMP file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BmpError(utf8OfPath(file) + ": cannot be opened");
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kChunk = 1 << 16;
    // Reading stops once more than the cap is held, so at most one chunk past it is read; reaching
    // end of file also fails the stream and ends the loop.
    while (in && bytes.size() <= kMaxFileSize) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        in.read(reinterpret_cast<char*>(bytes.data() + at), kChunk);
        bytes.resize(at + static_cast<std::size_t>(in.gcount()));
    }
    // bad() tells a real read failure apart from end of file, which sets only eof and fail.
    if (in.bad()) throw BmpError(utf8OfPath(file) + ": read error");
    if (bytes.size() > kMaxFileSize) throw BmpError(utf8OfPath(file) + ": larger than any thumbnail this program reads");
    try {
        return decodeBmp(bytes);
    } catch (const BmpError& e) {
        throw BmpError(utf8OfPath(file) + ": " + e.what());
    }
}

}  // namespace velmora
