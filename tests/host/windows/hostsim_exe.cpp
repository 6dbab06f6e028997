/*
 * Runs velmora-hostsim.exe on the bundled sample in a child process, logging to a file in the
 * object's own temporary folder. The constructor polls that log until an entry's note starts with
 * "serving". log() rereads the whole file on every call. suspend and resume act on every thread
 * the process has at that moment, and the destructor resumes before closing its windows.
 */
#include "tests/host/windows/hostsim_exe.h"

#include <tlhelp32.h>

#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/files.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

std::wstring quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

}  // namespace

HostsimExe::HostsimExe(const std::wstring& options) {
    // Paths are quoted so spaces survive; options go last and unquoted, so one string can carry
    // several arguments.
    std::wstring command = quoted(executableFolder() / "velmora-hostsim.exe") + L" " +
                           quoted(executableFolder() / "sample.dxf") + L" --log " + quoted(log_) + L" " + options;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into its command line, hence the writable command.data().
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        throw std::runtime_error("cannot start velmora-hostsim.exe");
    // Up to 300 polls of 100 ms, about 30 s, before giving up.
    for (int wait = 0; wait < 300 && !serving(); ++wait) ::Sleep(100);
    if (!serving()) throw std::runtime_error("velmora-hostsim.exe did not start");
}

HostsimExe::~HostsimExe() {
    // Resumed first, since a suspended host cannot handle WM_CLOSE and the wait would run out.
    resume();
    for (HWND window : windows()) ::PostMessageW(window, WM_CLOSE, 0, 0);
    // Five seconds to close by itself, then terminated; the unbounded wait makes sure it has ended
    // before its handles are closed.
    if (::WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

std::vector<nlohmann::json> HostsimExe::log() const {
    std::vector<nlohmann::json> entries;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        if (auto entry = nlohmann::json::parse(line, nullptr, false); !entry.is_discarded()) entries.push_back(entry);
    return entries;
}

void HostsimExe::suspend() {
    eachThread([](HANDLE thread) { ::SuspendThread(thread); });
    suspended_ = true;
}

void HostsimExe::resume() {
    // Resumes only after a suspend, so each SuspendThread gets one ResumeThread.
    if (std::exchange(suspended_, false)) eachThread([](HANDLE thread) { ::ResumeThread(thread); });
}

bool HostsimExe::serving() const {
    for (const auto& entry : log())
        if (entry.value("note", "").starts_with("serving")) return true;
    return false;
}

std::vector<HWND> HostsimExe::windows() const {
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search{process_.dwProcessId, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == s.process) s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void HostsimExe::eachThread(void (*act)(HANDLE)) const {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process_.dwProcessId) continue;
        if (HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            act(thread);
            ::CloseHandle(thread);
        }
    }
    ::CloseHandle(snapshot);
}

}  // namespace velmora::testing
