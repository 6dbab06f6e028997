// velmora-hostsim.exe started by a test on the bundled sample, in its own
// process, until the object goes: its window is then closed, and the process
// ended when it does not end by itself.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace velmora::testing {

class HostsimExe {
public:
    // `options` are added to its command line (--busy, --fault, ...).
    explicit HostsimExe(const std::wstring& options = L"");
    ~HostsimExe();
    HostsimExe(const HostsimExe&) = delete;
    HostsimExe& operator=(const HostsimExe&) = delete;

    // Its log so far, one JSON object an entry.
    std::vector<nlohmann::json> log() const;
    // Every thread of the host stopped (a host that hangs), or going again.
    void suspend();
    void resume();

private:
    bool serving() const;
    std::vector<HWND> windows() const;
    void eachThread(void (*act)(HANDLE)) const;

    testsupport::TempDir dir_;
    std::filesystem::path log_ = dir_ / "hostsim.log";
    PROCESS_INFORMATION process_{};
    bool suspended_ = false;
};

}  // namespace velmora::testing
