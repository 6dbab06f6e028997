// The file reads and the atomic write over the Win32 file functions: wide
// names, and a file read while others may read it but not write it.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A file handle, closed on scope exit.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

HANDLE openForReading(const fs::path& file) {
    return ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

FileReadFailure failureToOpen(DWORD error) {
    return (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) ? FileReadFailure::Busy
                                                                              : FileReadFailure::CannotOpen;
}

// Reads up to `count` bytes at `offset`; -1 on a read error. A read with an
// offset moves no shared file position, as pread does.
long long readFileAt(HANDLE file, char* buffer, std::size_t count, std::uint64_t offset) {
    std::size_t total = 0;
    while (total < count) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + total);
        at.OffsetHigh = static_cast<DWORD>((offset + total) >> 32);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
        if (!::ReadFile(file, buffer + total, want, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (n == 0) break;
        total += n;
    }
    return static_cast<long long>(total);
}

}  // namespace

ReadableFile::ReadableFile(const fs::path& file) {
    FileHandle handle(openForReading(file));
    if (!handle.valid()) {
        openFailure_ = failureToOpen(::GetLastError());
        return;
    }
    // Only a file on a disk is read: a pipe or a device never ends.
    LARGE_INTEGER size{};
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(handle.get(), &size)) {
        openFailure_ = FileReadFailure::CannotOpen;
        return;
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    handle_ = reinterpret_cast<std::intptr_t>(handle.release());
}

ReadableFile::~ReadableFile() {
    if (openFailure_ == FileReadFailure::None) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

long long ReadableFile::readSomeAt(std::intptr_t handle, char* buffer, std::size_t count, std::uint64_t offset) {
    return readFileAt(reinterpret_cast<HANDLE>(handle), buffer, count, offset);
}

// Others may read the file but not write it while it is open, so it cannot
// change beneath the read.
FileReadFailure ReadableFile::readBlocks(std::size_t blockBytes,
                                         const std::function<bool(std::string_view)>& consume) {
    return readRange(0, UINT64_MAX, blockBytes, consume);
}

FileReadFailure readFileBlocks(const fs::path& file, std::size_t blockBytes,
                               const std::function<bool(std::string_view)>& consume) {
    ReadableFile readable(file);
    return readable.readBlocks(blockBytes, consume);
}

namespace {

// Creates a new file beside `file` under an unpredictable name; CREATE_NEW
// fails rather than reuse anything already there.
HANDLE createTemporaryBeside(const fs::path& file, fs::path& temp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = temporaryNameBeside(file);
        HANDLE handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(file, bytes.data(), want, &n, nullptr) || n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

}  // namespace

namespace {

// The file a write to `file` replaces: the file itself, or the file a
// symbolic link names (the link stays). Empty when `file` is, or names,
// anything but a file on a disk (a folder, a device, a link to nothing),
// which is never replaced. `exists` says whether there is a file to replace.
fs::path writeTarget(const fs::path& file, bool& exists) {
    exists = false;
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? file : fs::path();
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    FileHandle handle(::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid() || ::GetFileType(handle.get()) != FILE_TYPE_DISK) return {};
    exists = true;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return file;
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(handle.get(), target.data(), static_cast<DWORD>(target.size()), 0);
        if (n == 0) return {};
        if (n < target.size()) {
            target.resize(n);
            return fs::path(target);
        }
        target.resize(n + 1);
    }
}

}  // namespace

bool writeFileAtomically(const fs::path& output, std::string_view bytes) {
    bool exists = false;
    const fs::path file = writeTarget(output, exists);
    if (file.empty()) return false;
    fs::path temp;
    FileHandle handle(createTemporaryBeside(file, temp));
    if (!handle.valid()) return false;
    // The data reaches the disk before the move makes it the file, so a
    // crash leaves either the old file or the whole new one.
    bool ok = writeAll(handle.get(), bytes) && ::FlushFileBuffers(handle.get());
    ok = ::CloseHandle(handle.release()) && ok;
    // Replacing an existing file keeps its attributes and permissions; where
    // that cannot be done (some file systems, relative names under Wine) the
    // move replaces it as a new file.
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec), fullTemp = fs::absolute(temp, ec);
    const bool replaced = ok && exists && !ec &&
                          ::ReplaceFileW(full.c_str(), fullTemp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                         nullptr, nullptr);
    if (ok && !replaced)
        ok = ::MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(temp.c_str());
    return ok;
}

fs::path executableFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return fs::current_path() / "velmora.exe";
        if (n < name.size()) {
            name.resize(n);
            return fs::path(name);
        }
        name.resize(name.size() * 2);
    }
}

bool processRunning(std::uint64_t id) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // another user's: running
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

std::uint64_t currentProcessId() { return ::GetCurrentProcessId(); }

}  // namespace velmora
