#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

bool fileExists(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool deleteFile(const fs::path& file) {
    if (!fileExists(file)) return false;
    std::error_code ec;
    return fs::remove(file, ec) && !ec;
}

bool forceDirectories(const fs::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

FileReadFailure ReadableFile::readRange(std::uint64_t offset, std::uint64_t length, std::size_t blockBytes,
                                        const std::function<bool(std::string_view)>& consume) {
    if (openFailure_ != FileReadFailure::None) return openFailure_;
    std::string block(static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, std::max<std::uint64_t>(length, 1))),
                      '\0');
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length));
        const long long n = readSomeAt(handle_, block.data(), want, offset);
        if (n < 0) return FileReadFailure::InputOutput;
        if (n == 0) break;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
        if (!consume(std::string_view(block.data(), static_cast<std::size_t>(n)))) break;
    }
    return FileReadFailure::None;
}


std::optional<std::string> readFirstBytes(const fs::path& file, std::size_t count) {
    if (!fileExists(file)) return std::nullopt;
    ReadableFile readable(file);
    return readFirstBytes(readable, count);
}

std::optional<std::string> readFirstBytes(ReadableFile& file, std::size_t count) {
    std::string bytes;
    const FileReadFailure failure = file.readBlocks(std::max<std::size_t>(count, 1), [&](std::string_view block) {
        bytes.append(block.substr(0, count - bytes.size()));
        return bytes.size() < count;
    });
    if (failure != FileReadFailure::None) return std::nullopt;
    return bytes;
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    if (!fileExists(file)) return std::nullopt;
    std::string bytes;
    std::error_code ec;
    if (const auto size = fs::file_size(file, ec); !ec) bytes.reserve(static_cast<std::size_t>(size));
    const FileReadFailure failure = readFileBlocks(file, 1 << 20, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    if (failure != FileReadFailure::None) return std::nullopt;
    return bytes;
}

bool canWriteIn(const fs::path& folder) {
    const fs::path probe = temporaryNameBeside(folder / "velmora-probe");
    bool written = false;
    {
        std::ofstream out(probe, std::ios::binary);
        written = out && (out << "probe") && out.flush();
    }
    std::error_code ignored;
    fs::remove(probe, ignored);
    return written;
}

fs::path temporaryNameBeside(const fs::path& file) {
    std::random_device random;
    fs::path temp = file;
    temp += ".tmp-" + std::to_string(random()) + std::to_string(random());
    return temp;
}

std::filesystem::path executableFolder() { return executableFile().parent_path() / ""; }

}  // namespace velmora
