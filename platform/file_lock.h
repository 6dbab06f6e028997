// An exclusive advisory lock between processes, held on a small lock file
// while the object lives, for read-modify-write of files several copies of
// the tool share.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace velmora {

// Another program held the lock all the while.
class FileLockBusy : public std::system_error {
public:
    using std::system_error::system_error;
};

class FileLock {
public:
    // Creates `lockFile` when missing (never through a symbolic link) and
    // waits for the lock up to `patience`; throws FileLockBusy when another
    // program held it all that while, std::system_error when it cannot take
    // it otherwise (the lock file is no regular file, the folder refuses it).
    FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::intptr_t handle_ = -1;  // the lock file's descriptor or handle
};

// A lock file of this user's, beside the simulated host's window registry
// on Linux, in the user's temporary folder on Windows.
std::filesystem::path userLockFile(const std::string& name);

}  // namespace velmora
