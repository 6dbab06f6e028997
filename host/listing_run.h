// The run of the listing script in the host, which writes a block's item
// list file beside the tool.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/host_link.h"
#include "platform/file_lock.h"

namespace velmora {

// Has the host run the listing script for block `name` and waits up to
// `timeoutSeconds` for its completion flag. False at once when no host can be
// connected.
bool makeBlockItemList(HostLink& link, const std::u16string& name, int timeoutSeconds);

// Held from a listing run's start until its item list has been read: the
// host's USERS1, USERS2 and USERI1, and a folder's item list, serve one run
// at a time among this user's windows and tools, so that no run reads
// another's list. HostError when another run held it for `patience`; where
// no lock file can be made at all, runs go on unlocked.
class ListingLock {
public:
    explicit ListingLock(std::chrono::milliseconds patience);

private:
    std::optional<FileLock> lock_;
};

}  // namespace velmora
