/*
 * Takes an exclusive LockFileEx lock on the whole lock file, retrying every 20 ms until the
 * patience runs out, and keeps the handle until the destructor closes it.
 */
#include "platform/file_lock.h"

#include <windows.h>

#include <system_error>

#include "platform/utf.h"

namespace velmora {
namespace {

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Both sharing flags let other copies open the same file to wait for the lock; OPEN_ALWAYS
    // creates it when missing.
    HANDLE file = ::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot open " + utf8OfPath(lockFile));
    // Only a disk file is locked; a pipe or device starts with ERROR_INVALID_HANDLE, so the loop
    // never runs and "cannot lock" is thrown.
    DWORD error = ::GetFileType(file) == FILE_TYPE_DISK ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    for (; error == ERROR_SUCCESS;) {
        OVERLAPPED whole{};
        // A zeroed OVERLAPPED starts the range at offset 0, and MAXDWORD in both length halves
        // covers the whole file.
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) break;
        error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) break;
        // Held by another program before the deadline: clear the error so the loop tries again
        // after the sleep.
        error = ERROR_SUCCESS;
        ::Sleep(20);
    }
    if (error != ERROR_SUCCESS) {
        ::CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION)
            throw FileLockBusy(static_cast<int>(error), std::system_category(),
                               "another program holds " + utf8OfPath(lockFile));
        throw std::system_error(static_cast<int>(error), std::system_category(), "cannot lock " + utf8OfPath(lockFile));
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

FileLock::~FileLock() {
    ::CloseHandle(handleOf(handle_));  // releases the lock
}

std::filesystem::path userLockFile(const std::string& name) {
    std::error_code ignored;
    // On an error temp_directory_path gives an empty path, so the name is then relative to the
    // current folder.
    return std::filesystem::temp_directory_path(ignored) / ("velmora-" + name);
}

}  // namespace velmora
