/*
 * File helpers over std::filesystem and ReadableFile: existence tests, whole and partial reads, a
 * write probe, and the naming and sweeping of temporaries. temporaryNameBeside builds names that
 * temporaryWriter parses back to a process id, so sweepTemporaries removes only files whose writer
 * no longer runs.
 */
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/utf.h"

namespace velmora {

namespace fs = std::filesystem;

bool fileExists(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    // A failed status (no permission, a broken link) counts as no file.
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
    // create_directories reports false for a folder that already existed, so the result is whether
    // the folder exists afterwards.
    return fs::is_directory(folder, ec);
}

FileReadFailure ReadableFile::readRange(std::uint64_t offset, std::uint64_t length, std::size_t blockBytes,
                                        const std::function<bool(std::string_view)>& consume) {
    if (openFailure_ != FileReadFailure::None) return openFailure_;
    // No larger than the file as it was opened (a small file gets a small
    // buffer, not a block of megabytes to clear), and enough for what was
    // added since, a block at a time.
    constexpr std::uint64_t kSmallest = 64 * 1024;
    // Example: a 10 KB file read from offset 0 with no length limit and 1 MiB blocks gets max(10
    // KB, 64 KB), so a 64 KB buffer, and data added after opening still comes a block at a time.
    const std::uint64_t expected = std::max(std::min(length, size_ > offset ? size_ - offset : 0), kSmallest);
    std::string block(static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, std::min(length, expected))), '\0');
    // A block size of 0 would ask for nothing and end the read at once, so a 1-byte buffer is used
    // instead.
    if (block.empty()) block.resize(1);
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length));
        const long long n = readSomeAt(handle_, block.data(), want, offset);
        if (n < 0) return FileReadFailure::InputOutput;
        // A read of 0 bytes is the end of the file.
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
        // count - bytes.size() caps what is kept at count bytes; returning false stops reading
        // once that many have arrived.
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
    // The reserve is only a hint: a size that cannot be read leaves the string to grow.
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
        // written is true only when the create, the write and the flush all succeeded; the probe
        // is removed either way.
        written = out && (out << "probe") && out.flush();
    }
    std::error_code ignored;
    fs::remove(probe, ignored);
    return written;
}

namespace {

constexpr std::size_t kMaxNameUnits = 255;

std::string hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do text.insert(text.begin(), digits[value & 15]); while (value >>= 4);
    return text;
}

// The process id in a temporary's name, or nullopt for any other name.
std::optional<std::uint64_t> temporaryWriter(const std::string& name) {
    std::string_view rest;
    // Two forms: NAME.tmp-PID-HEX and .velmora-PID-HEX.tmp, where 9 strips the prefix and 13 the
    // prefix plus ".tmp". Example: out.dxf.tmp-4242-9af0 gives rest 4242-9af0 and id 4242.
    if (const auto at = name.rfind(".tmp-"); at != std::string::npos)
        rest = std::string_view(name).substr(at + 5);
    else if (name.starts_with(".velmora-") && name.ends_with(".tmp"))
        rest = std::string_view(name).substr(9, name.size() - 13);
    const auto dash = rest.find('-');
    // Needs at least one digit before the dash and at least one character after it, which must all
    // be hex digits.
    if (rest.empty() || dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return std::nullopt;
    std::uint64_t id = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    for (char c : rest.substr(dash + 1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return id;
}

}  // namespace

fs::path temporaryNameBeside(const fs::path& file) {
    std::random_device random;
    const std::string unique = std::to_string(currentProcessId()) + "-" +
                               hex((std::uint64_t{random()} << 32) | random());
    const std::string suffix = ".tmp-" + unique;
    const std::u8string name = file.filename().u8string();
    // The larger of the UTF-8 byte count and the UTF-16 unit count, so the limit holds however the
    // file system counts a name.
    const std::size_t units = std::max(name.size(), file.filename().u16string().size());
    if (units + suffix.size() <= kMaxNameUnits) {
        fs::path temp = file;
        temp += suffix;
        return temp;
    }
    return file.parent_path() / (".velmora-" + unique + ".tmp");
}

std::size_t sweepTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto writer = temporaryWriter(utf8OfPath(it->path().filename()));
        std::error_code ignored;
        // Leaves this process's own temporaries, those of any running process and anything that is
        // not a regular file; an iteration error ends the sweep.
        if (writer && *writer != currentProcessId() && !processRunning(*writer) && it->is_regular_file(ignored) &&
            fs::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

// Appending an empty name adds the closing separator.
std::filesystem::path executableFolder() { return executableFile().parent_path() / ""; }

}  // namespace velmora
