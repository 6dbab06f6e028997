// velmora-hostsim.exe: the simulated host CAD on Windows. The core of the
// Linux build behind the host's COM front: its application object active for
// the host's class, a top-level window with the host's title whose enabled
// state is its modal state, and the command strings worked through on its own
// message loop, one every 20 ms, as the Linux build's serving loop does.
#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/com/com_front.h"
#include "host/com/com_host.h"
#include "host/com/com_type_check.h"
#include "host/com/com_values.h"
#include "host/com/host_automation.h"
#include "host/sim/sim_host.h"
#include "host/sim/sim_local_channel.h"
#include "host/sim_client.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/locale_numbers.h"
#include "platform/utf.h"
#include "tools/hostsim_setup.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr const char* kWindowsUsage =
    "  --busy MS     after each command string, calls are refused for MS milliseconds\n"
    "                (as a host refuses them while it works)\n"
    "  --fault NAME  answers of the wrong shape or a host that stops: no-document,\n"
    "                state-without-interface, explode-empty, explode-lower-bound-one,\n"
    "                explode-two-dimensions, explode-strings, explode-late (after the\n"
    "                tool's deadline), variable-as-double,\n"
    "                hang-on-command, exit-on-command\n";

constexpr UINT kCommandDelayMs = 20;

com::FrontFault faultNamed(const std::string& name) {
    static const std::map<std::string, com::FrontFault> faults = {
        {"no-document", com::FrontFault::NoDocument},
        {"state-without-interface", com::FrontFault::StateWithoutInterface},
        {"explode-empty", com::FrontFault::ExplodeEmptyVariant},
        {"explode-lower-bound-one", com::FrontFault::ExplodeLowerBoundOne},
        {"explode-two-dimensions", com::FrontFault::ExplodeTwoDimensions},
        {"explode-strings", com::FrontFault::ExplodeStrings},
        {"explode-late", com::FrontFault::ExplodeLate},
        {"variable-as-double", com::FrontFault::VariableAsDouble},
        {"hang-on-command", com::FrontFault::HangOnCommand},
        {"exit-on-command", com::FrontFault::ExitOnCommand},
    };
    const auto it = faults.find(name);
    if (it == faults.end()) throw tool::UsageError("no fault " + name);
    return it->second;
}

// The resource index of the type library the front serves.
int variantLibrary(const std::optional<std::string>& name) {
    static const std::map<std::string, int> variants = {
        {"faithful", 1}, {"shifted", 2}, {"dispatch-returns", 3}, {"wide-handle", 4}};
    const auto it = variants.find(name.value_or("faithful"));
    if (it == variants.end()) throw tool::UsageError("no interface variant " + *name);
    return it->second;
}

// A start refused to keep the machine's own registrations intact.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::wstring ascii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Keys of the machine's classes in its 64-bit and its 32-bit view.
constexpr const wchar_t* kClassRoots[] = {L"Software\\Classes\\", L"Software\\Classes\\Wow6432Node\\"};

std::wstring classesKey(const wchar_t* root, REFGUID id, const wchar_t* kind) {
    return root + std::wstring(kind) + L"\\" + ascii(com::guidText(id));
}

bool machineKeyExists(const std::wstring& key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    return true;
}

std::wstring machineDefault(const std::wstring& key) {
    wchar_t value[128] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

const IID* const kOwnInterfaces[] = {&IID_InanoCADApplication, &IID_IHostDocument, &IID_IHostCollection,
                                     &IID_IHostLayer, &IID_IHostBlock, &IID_IHostSpace, &IID_IHostReference,
                                     &IID_IHostSelection, &IID_IHostState};

// Removes what an earlier build of this program registered under `root`;
// false when something of it stays.
bool removeOwnRegistrations(const wchar_t* root, const std::wstring& ownLibrary) {
    bool removed = true;
    for (const IID* iid : kOwnInterfaces) {
        const std::wstring key = classesKey(root, *iid, L"Interface");
        if (machineKeyExists(key) && machineDefault(key + L"\\TypeLib") == ownLibrary)
            removed = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS && removed;
    }
    const std::wstring library = classesKey(root, LIBID_HostAutomation, L"TypeLib");
    if (machineKeyExists(library)) removed = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, library.c_str()) == ERROR_SUCCESS && removed;
    return removed;
}

// This program registers nothing: the tool reaches its objects through
// IDispatch and their own type information. It stands in for the host only
// where the host is not installed: the host's class or interfaces
// registered for the machine by anything else refuse the start; those an
// earlier build of this program registered there are removed.
void keepMachineRegistrations() {
    const std::wstring ownLibrary = ascii(com::guidText(LIBID_HostAutomation));
    for (const wchar_t* root : kClassRoots) {
        if (machineKeyExists(classesKey(root, com::kHostApplicationClass, L"CLSID")))
            throw Refused("the host's class " + com::guidText(com::kHostApplicationClass) +
                          " is registered on this machine (the host is installed); velmora-hostsim stands in for "
                          "the host only where it is not");
        for (const IID* iid : {&IID_InanoCADApplication, &IID_IHostState}) {
            const std::wstring key = classesKey(root, *iid, L"Interface");
            if (machineKeyExists(key) && machineDefault(key + L"\\TypeLib") != ownLibrary)
                throw Refused("the host's interface " + com::guidText(*iid) +
                              " is registered on this machine by another program; velmora-hostsim leaves it alone");
        }
    }
    for (const wchar_t* root : kClassRoots)
        if (!removeOwnRegistrations(root, ownLibrary))
            throw Refused("an earlier velmora-hostsim registered the host's interfaces for this machine and they "
                          "cannot be removed; remove the type library " + com::guidText(LIBID_HostAutomation) +
                          " and its interfaces from HKLM\\Software\\Classes as an administrator");
}

bool isHostInterface(REFIID iid) {
    if (::IsEqualIID(iid, IID_IDispatch)) return true;
    for (const IID* own : kOwnInterfaces)
        if (::IsEqualIID(iid, *own)) return true;
    return false;
}

// Refuses calls to the host's objects while the host works, the way a host
// busy with a command does: "retry later" on Windows; Wine does not retry a
// call for that answer (it runs it), so there the call is rejected outright.
class BusyFilter : public IMessageFilter {
public:
    explicit BusyFilter(const Clock::time_point& busyUntil) : busyUntil_(busyUntil) {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        underWine_ = ntdll && ::GetProcAddress(ntdll, "wine_get_version");
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IMessageFilter) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives as long as the program
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO info) override {
        if (!info || !isHostInterface(info->iid) || Clock::now() >= busyUntil_) return SERVERCALL_ISHANDLED;
        return underWine_ ? SERVERCALL_REJECTED : SERVERCALL_RETRYLATER;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return static_cast<DWORD>(-1); }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }

private:
    const Clock::time_point& busyUntil_;
    bool underWine_ = false;
};

std::set<std::string> windowsValued() {
    std::set<std::string> valued = tool::kHostsimValued;
    valued.insert({"--busy", "--fault", "--interface-variant"});
    return valued;
}

DWORD g_mainThread = 0;

BOOL WINAPI onConsoleControl(DWORD) {
    ::PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0);
    return TRUE;
}

int run(const std::vector<std::string>& arguments) {
    tool::ParsedArgs args =
        tool::parseArgs(arguments, windowsValued(), tool::kHostsimSwitches);
    if (args.flag("--help")) {
        std::fputs(tool::kHostsimUsage, stdout);
        std::fputs(kWindowsUsage, stdout);
        return 0;
    }
    const tool::HostsimSetup setup = tool::hostsimSetup(args);
    const auto busy = std::chrono::milliseconds(std::stoi(args.option("--busy").value_or("0")));
    const com::FrontFault fault = args.option("--fault") ? faultNamed(*args.option("--fault")) : com::FrontFault::None;
    tool::CallLog log(setup.logFile);
    sim::SimDrawing drawing = sim::loadDrawing(setup.drawingFile);

    const int library = variantLibrary(args.option("--interface-variant"));
    keepMachineRegistrations();
    com::ensureApartment();
    Clock::time_point busyUntil{};
    BusyFilter filter(busyUntil);
    ::CoRegisterMessageFilter(&filter, nullptr);

    std::shared_ptr<sim::SimHost> host;
    com::ComFront front(
        [&](HWND window) {
            sim::SimHostOptions options = setup.host;
            options.windowHandle = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(window));
            host = std::make_shared<sim::SimHost>(std::move(drawing), options, [&](const nlohmann::json& entry) {
                log.write(entry);
                if (entry.value("call", "") == "doc.sendCommand") busyUntil = Clock::now() + busy;
            });
            host->onModalChange = [window](bool modal) { ::EnableWindow(window, !modal); };
            return simulatedHostApplication(std::make_shared<sim::LocalHostChannel>(host, false));
        },
        nullptr, true, setup.title, executableFile().wstring() + L"\\" + std::to_wstring(library));
    front.setFault(fault);
    // Once the tool has let go of every object but the application, the log
    // says so: nothing is left alive across processes.
    front.onRelease([&log](long live) {
        if (live == 1) log.write({{"live", live}});
    });
    ::EnableWindow(front.window(), !setup.modal);
    // Beside the tool's window, which opens in the corner.
    ::SetWindowPos(front.window(), HWND_BOTTOM, 420, 0, 320, 120, SWP_NOACTIVATE);
    ::ShowWindow(front.window(), SW_SHOWNOACTIVATE);

    g_mainThread = ::GetCurrentThreadId();
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, kCommandDelayMs, nullptr);
    log.write({{"note", "serving " + host->drawing().fullName + " as \"" + utf16ToUtf8(setup.title) + "\""}});
    std::printf("velmora-hostsim: serving %s as \"%s\"; calls logged in %s\n", host->drawing().fullName.c_str(),
                utf16ToUtf8(setup.title).c_str(), utf8OfPath(setup.logFile).c_str());
    std::fflush(stdout);
    MSG message;
    while (::IsWindow(front.window()) && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == timer) host->step();
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::KillTimer(nullptr, timer);
    ::CoRegisterMessageFilter(nullptr, nullptr);
    log.write({{"note", "stopped"}});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::initDecimalSeparatorFromEnvironment();
    try {
        return run(velmora::commandLineArguments(argc, argv));
    } catch (const Refused& e) {
        std::fprintf(stderr, "velmora-hostsim: %s\n", e.what());
        return 2;
    } catch (const velmora::tool::UsageError& e) {
        std::fprintf(stderr, "velmora-hostsim: %s\n%s", e.what(), velmora::tool::kHostsimUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-hostsim: %s\n", e.what());
        return 1;
    }
}
