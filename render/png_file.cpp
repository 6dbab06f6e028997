// PNG and BMP files from a canvas; the PNG encoder is the platform's.
#include "render/png_file.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/utf.h"
#include "render/bmp_file.h"

namespace velmora {

void savePngFile(const Canvas& canvas, const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = encodePng(canvas);
    // The bytes go through writeFileAtomically; a failure becomes a runtime_error with the path in
    // UTF-8.
    if (!writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        throw std::runtime_error("cannot write " + utf8OfPath(file));
}

void saveImageFile(const Canvas& canvas, const std::filesystem::path& file) {
    // The extension is lower-cased, so .PNG writes a PNG; any other extension, or none, writes a
    // BMP.
    std::string ext = utf8OfPath(file.extension());
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") savePngFile(canvas, file);
    else saveBmpFile(canvas, file);
}

}  // namespace velmora
