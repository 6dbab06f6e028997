/*
 * Reads just enough of a file to classify it: its first six bytes as a signature, and the $ACADVER
 * value from its header. Each is available by path or on a file that is already open. The path
 * forms treat a missing file as success with an empty result; otherwise they open the file and
 * delegate to the open-file form.
 */
#include "dxf/dxf_probes.h"

#include <optional>

#include "platform/files.h"
#include "platform/locale_numbers.h"
#include "platform/text_encoding.h"
#include "dxf/line_pairs.h"
#include "platform/text_file.h"

namespace velmora {
namespace {

constexpr std::size_t kSignatureBytes = 6;

// Stops the line scan of readAcadVersion.
struct ScanDone {};

}  // namespace

bool readFileSignature(const std::filesystem::path& fileName, std::u16string& signature) {
    signature.clear();
    if (!fileExists(fileName)) return true;
    ReadableFile file(fileName);
    return readFileSignature(file, signature);
}

bool readFileSignature(ReadableFile& file, std::u16string& signature) {
    signature.clear();
    // Seven bytes are asked for but only six are used. A file shorter than six bytes leaves the
    // signature empty and still succeeds.
    std::optional<std::string> bytes = readFirstBytes(file, kSignatureBytes + 1);
    if (!bytes) return false;
    if (bytes->size() < kSignatureBytes) return true;
    std::string_view first(bytes->data(), kSignatureBytes);
    // The signature ends at the first zero byte, so the bytes "AC10" followed by two zeros give
    // "AC10".
    first = first.substr(0, first.find('\0'));
    signature = decodeText(first, TextEncoding::Ansi);
    return true;
}

bool readAcadVersion(const std::filesystem::path& fileName, std::u16string& version) {
    version.clear();
    if (!fileExists(fileName)) return true;
    ReadableFile file(fileName);
    return readAcadVersion(file, version);
}

bool readAcadVersion(ReadableFile& file, std::u16string& version) {
    version.clear();
    DxfLinePairs pairs;
    bool inHeader = false, versionNext = false;
    // Each pair goes through this lambda. Throwing ScanDone is how the scan stops early from
    // inside forEachFileLine's callback.
    auto pair = [&](std::u16string_view code, std::u16string_view value) {
        const std::optional<std::int32_t> n = tryStrToInt(code);
        // A code line that is not an integer ends the scan, keeping whatever version was found so
        // far.
        if (!n) throw ScanDone{};
        // Only the pair right after $ACADVER is looked at, and its value is taken only when its
        // code is 1. Any other code ends the scan with no version.
        if (versionNext) {
            if (*n == 1) version = value;
            throw ScanDone{};
        }
        if (*n == 2 && value == u"HEADER") inHeader = true;
        if (inHeader && value == u"$ACADVER") versionNext = true;
        // Reaching BLOCKS or ENTITIES means the header is behind, so the scan stops there.
        if (*n == 2 && (value == u"ENTITIES" || value == u"BLOCKS")) throw ScanDone{};
    };
    try {
        const FileReadFailure failure = forEachFileLine(file, TextEncoding::Ansi, [&](std::u16string_view line) {
            if (pairs.take(line)) pair(pairs.code(), pairs.value());
        }, ByteOrderMarks::SkipUtf8);
        if (failure != FileReadFailure::None) return false;
        // A pair still pending when the lines run out is processed before returning.
        if (pairs.finish()) pair(pairs.code(), pairs.value());
    } catch (const ScanDone&) {
    }
    // Finishing the scan and stopping early both succeed; only a failed read returns false.
    return true;
}

}  // namespace velmora
