// The file operations the tool needs from the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// True for an existing file that is not a folder (as the platform's test).
bool fileExists(const std::filesystem::path& file);

// Removes a file (not a folder); true when it was removed.
bool deleteFile(const std::filesystem::path& file);

// Creates the folder and every missing parent; true when the folder exists
// afterwards.
bool forceDirectories(const std::filesystem::path& folder);

// Up to `count` bytes from the start of the file; nullopt when it cannot be
// opened or read.
std::optional<std::string> readFirstBytes(const std::filesystem::path& file, std::size_t count);

// The whole file; nullopt when it cannot be opened or read. Other readers of
// the file are not locked out.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Why a file could not be read to its end: it could not be opened, it is
// busy (the system says a resource is in use, or another program changed it
// while it was read), or reading it failed part-way (an input/output error).
enum class FileReadFailure { None, CannotOpen, Busy, InputOutput };

// Reads the file in blocks of up to `blockBytes`, calling consume(block) for
// each in order; consume returns false to stop early. The failure says why
// the file could not be read to its end (None when it was, or when consume
// stopped it). Only a regular file is read: anything else (a FIFO, a device,
// a folder) cannot be opened, at once and without blocking. A file read to its
// end whose size or modification time changed meanwhile is Busy.
FileReadFailure readFileBlocks(const std::filesystem::path& file, std::size_t blockBytes,
                               const std::function<bool(std::string_view)>& consume);

// A file opened once and read from its start as often as needed, so that the
// looks taken before a read (its first bytes, its header) and the read itself
// see the same file even when another program renames a file over its name
// meanwhile. Opening is as readFileBlocks's; a file that could not be opened
// gives its failure to every read.
class ReadableFile {
public:
    explicit ReadableFile(const std::filesystem::path& file);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    FileReadFailure openFailure() const { return openFailure_; }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // readFileBlocks from the start of the file.
    FileReadFailure readBlocks(std::size_t blockBytes, const std::function<bool(std::string_view)>& consume);
    // Up to `length` bytes from `offset`, a block at a time. The reads are
    // positioned and share no file position, so threads may read ranges of
    // one file at once. Nothing checks that the file stayed the same: for
    // looks whose result is only a hint.
    FileReadFailure readRange(std::uint64_t offset, std::uint64_t length, std::size_t blockBytes,
                              const std::function<bool(std::string_view)>& consume);

private:
    // Up to `count` bytes at `offset` (fewer only at the end); -1 on a read error.
    static long long readSomeAt(std::intptr_t handle, char* buffer, std::size_t count, std::uint64_t offset);

    std::intptr_t handle_ = -1;  // the platform's descriptor or handle
    FileReadFailure openFailure_ = FileReadFailure::None;
    std::uint64_t size_ = 0;
    std::int64_t modifiedSeconds_ = 0, modifiedNanoseconds_ = 0;
};

// readFirstBytes of a file already open.
std::optional<std::string> readFirstBytes(ReadableFile& file, std::size_t count);

// Writes the file through a temporary file beside it and a rename, so a
// failure never leaves half a file; false (and the old file untouched) on
// failure. Only a regular file is replaced, its permissions kept; a symbolic
// link to one is written through (the link stays); any other existing thing
// (a device, a FIFO, a folder, a link to nothing) is refused.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// An unpredictable name beside `file` for a temporary: the name, ".tmp-",
// this process's id and a random number; where that would pass the file
// system's 255-unit limit on a name, ".velmora-", the id, the number and
// ".tmp" alone.
std::filesystem::path temporaryNameBeside(const std::filesystem::path& file);

// Removes the temporaries in `folder` (not below it) that a writer of this
// program left when it was killed: names of the form above whose process no
// longer runs. The number removed.
std::size_t sweepTemporaries(const std::filesystem::path& folder);

// Whether a process with this id runs.
bool processRunning(std::uint64_t id);
std::uint64_t currentProcessId();

// Whether a file can be written in `folder`, tried with a probe file that is
// removed again: permissions alone do not tell (a read-only medium, a folder
// of another user, a full disk).
bool canWriteIn(const std::filesystem::path& folder);

// The full file name of the running executable.
std::filesystem::path executableFile();
// The folder of the running executable, with a closing separator.
std::filesystem::path executableFolder();

}  // namespace velmora
