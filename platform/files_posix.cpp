// The file reads and the atomic write over POSIX calls.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace fs = std::filesystem;

namespace {

FileReadFailure failureToOpen(int error) {
    return (error == EBUSY || error == ETXTBSY) ? FileReadFailure::Busy : FileReadFailure::CannotOpen;
}

// Up to `count` bytes at `offset` into `buffer`; -1 on a read error.
ssize_t preadSome(int fd, char* buffer, std::size_t count, off_t offset) {
    for (;;) {
        ssize_t n = ::pread(fd, buffer, count, offset);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

ReadableFile::ReadableFile(const fs::path& file) {
    // Without blocking: a FIFO would wait in open() for a writer. Only a
    // regular file is read; a device, a FIFO or a folder never ends or
    // never starts.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        openFailure_ = failureToOpen(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        openFailure_ = FileReadFailure::CannotOpen;
        return;
    }
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(status.st_size);
    modifiedSeconds_ = status.st_mtim.tv_sec;
    modifiedNanoseconds_ = status.st_mtim.tv_nsec;
}

ReadableFile::~ReadableFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

long long ReadableFile::readSomeAt(std::intptr_t handle, char* buffer, std::size_t count, std::uint64_t offset) {
    return preadSome(static_cast<int>(handle), buffer, count, static_cast<off_t>(offset));
}

FileReadFailure ReadableFile::readBlocks(std::size_t blockBytes,
                                         const std::function<bool(std::string_view)>& consume) {
    std::uint64_t total = 0;
    bool stopped = false;
    const FileReadFailure failure = readRange(0, UINT64_MAX, blockBytes, [&](std::string_view block) {
        total += block.size();
        stopped = !consume(block);
        return !stopped;
    });
    if (failure != FileReadFailure::None || stopped) return failure;
    // Nothing stops another program writing the file meanwhile: a file that
    // grew, shrank or was rewritten since it was opened is busy, not read.
    struct stat after {};
    if (::fstat(static_cast<int>(handle_), &after) != 0 || total != size_ ||
        static_cast<std::uint64_t>(after.st_size) != size_ || after.st_mtim.tv_sec != modifiedSeconds_ ||
        after.st_mtim.tv_nsec != modifiedNanoseconds_)
        return FileReadFailure::Busy;
    return FileReadFailure::None;
}

FileReadFailure readFileBlocks(const fs::path& file, std::size_t blockBytes,
                               const std::function<bool(std::string_view)>& consume) {
    ReadableFile readable(file);
    return readable.readBlocks(blockBytes, consume);
}

namespace {

// Tries unpredictable names beside `file` for `make(temp)` until one is not
// taken; false when make fails for another reason or every name was taken.
template <class Make>
bool withTemporaryName(const fs::path& file, fs::path& temp, Make make) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = temporaryNameBeside(file);
        if (make()) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Creates a new file beside `file` under an unpredictable name; O_EXCL and
// O_NOFOLLOW make it fail rather than reuse or follow anything already there.
int createTemporaryBeside(const fs::path& file, fs::path& temp) {
    int fd = -1;
    withTemporaryName(file, temp, [&] {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    return fd;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

namespace {

// The regular file a write to `file` replaces: the file itself, or the file a
// symbolic link names (the link stays). Empty when `file` is, or names,
// anything else (a device, a FIFO, a folder, a link to nothing), which is
// never replaced. `mode` gets the permissions to keep (none for a new file).
fs::path writeTarget(const fs::path& file, std::optional<mode_t>& mode) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return errno == ENOENT ? file : fs::path();
    fs::path target = file;
    if (S_ISLNK(status.st_mode)) {
        std::error_code ec;
        target = fs::canonical(file, ec);
        if (ec || ::stat(target.c_str(), &status) != 0) return {};
    }
    if (!S_ISREG(status.st_mode)) return {};
    mode = status.st_mode & 07777;
    return target;
}

}  // namespace

namespace {

// A file with no name in the folder of `file`, where the system has them: a
// writer killed before it is named leaves nothing behind. -1 otherwise.
int createUnnamedBeside(const fs::path& file) {
#ifdef O_TMPFILE
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)file;
    return -1;
#endif
}

// Gives the unnamed file `fd` the unpredictable name `temp` beside `file`.
bool nameUnnamed(int fd, const fs::path& file, fs::path& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return withTemporaryName(file, temp, [&] {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

}  // namespace

bool writeFileAtomically(const fs::path& output, std::string_view bytes) {
    std::optional<mode_t> mode;
    const fs::path file = writeTarget(output, mode);
    if (file.empty()) return false;
    fs::path temp;
    int fd = createUnnamedBeside(file);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = createTemporaryBeside(file, temp);
    if (fd < 0) return false;
    if (mode) ::fchmod(fd, *mode);
    // The data reaches the disk before the rename makes it the file, so a
    // crash leaves either the old file or the whole new one.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (ok && unnamed) ok = nameUnnamed(fd, file, temp);
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, file, ec);
    ok = ok && !ec;
    if (!ok && !temp.empty()) fs::remove(temp, ec);
    return ok;
}

bool processRunning(std::uint64_t id) {
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

std::uint64_t currentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

fs::path executableFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) / "velmora" : exe;
}

}  // namespace velmora
