// The platform's half of host check on Windows: display scaling, code
// pages, where the folder lies, the host's windows and processes, how its
// class and interfaces are registered, and the slots checked against the
// host's type information.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <optional>

#include "host/com/com_host.h"
#include "host/com/com_type_check.h"
#include "host/com/com_values.h"
#include "host/com/host_automation.h"
#include "platform/utf.h"
#include "tools/host_check.h"

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;

// wchar_t is 16 bits on Windows, so the wide text is reinterpreted as UTF-16 and converted to
// UTF-8.
std::string narrow(const std::wstring& text) {
    return utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// Widens byte by byte, which is right only for ASCII such as GUID text and type library ids.
std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Eight upper-case hex digits after 0x; a result of 1 prints as 0x00000001.
std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// Whether the token of `process` is elevated; nullopt when it cannot be asked.
std::optional<bool> elevated(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // The token is closed before the result is checked, so it is released on both paths.
    const bool asked = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    ::CloseHandle(token);
    if (!asked) return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

std::string elevationText(std::optional<bool> value) {
    return value ? yesNo(*value) : "cannot be asked (elevated or another user's)";
}

std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    // CoTaskMemFree runs even when the call fails; the empty result then makes under() answer
    // false.
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

bool under(const fs::path& folder, const std::wstring& root) {
    if (root.empty()) return false;
    const std::wstring text = folder.wstring();
    // Case-insensitive comparison of the folder's first root.size() characters with the root; a
    // folder shorter than the root is never under it.
    return text.size() >= root.size() && ::CompareStringOrdinal(text.c_str(), static_cast<int>(root.size()), root.c_str(),
                                                                static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

std::wstring environment(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    // Empty when the variable is unset or its value does not fit the buffer, since the call then
    // returns the size it needs.
    return n > 0 && n < MAX_PATH * 2 ? value : L"";
}

void folderPlaceFacts(CheckReport& report, const fs::path& folder) {
    const bool programFiles = under(folder, knownFolder(FOLDERID_ProgramFiles)) ||
                              under(folder, knownFolder(FOLDERID_ProgramFilesX86));
    if (programFiles)
        report.problem("tool folder under Program Files", "yes (not writable without elevation)");
    else
        report.fact("tool folder under Program Files", "no");
    // Synced when the folder lies under the folder that environment variable names, or when the
    // same word appears anywhere in the path, compared case-sensitively.
    const bool synced = under(folder, environment(L"OneDrive")) || folder.wstring().find(L"OneDrive") != std::wstring::npos;
    report.fact("tool folder in a synced folder", yesNo(synced));
    const std::wstring text = folder.wstring();
    const std::wstring root = text.size() >= 3 ? text.substr(0, 3) : text;
    const bool share = text.starts_with(L"\\\\") || ::GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
    report.fact("tool folder on a network share", yesNo(share));
    // A program downloaded by a browser carries the zone of the internet.
    wchar_t self[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    // The stream named Zone.Identifier is only opened to see whether it exists; its content is not
    // read.
    const HANDLE zone = ::CreateFileW((std::wstring(self) + L":Zone.Identifier").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    report.fact("mark of the web", yesNo(zone != INVALID_HANDLE_VALUE));
    if (zone != INVALID_HANDLE_VALUE) ::CloseHandle(zone);
}

std::string registryDefault(HKEY root, const std::wstring& key) {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value;
    // Reads the key's default value as a string; any failure gives an empty result, so a missing
    // key and an empty value look alike.
    if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
    return narrow(value);
}

// The registration of an interface: its type library and that library's file.
std::string interfaceRegistration(REFIID iid) {
    const std::wstring key = L"Interface\\" + wide(com::guidText(iid));
    const std::string library = registryDefault(HKEY_CLASSES_ROOT, key + L"\\TypeLib");
    // Without a TypeLib entry under the interface's key, the search ends here.
    if (library.empty()) return "not registered (called through IDispatch and its own type information)";
    std::string text = "type library " + library;
    for (const wchar_t* kind : {L"win64", L"win32"}) {
        HKEY versions = nullptr;
        const std::wstring libraryKey = L"TypeLib\\" + wide(library);
        // When the library key cannot be opened, the loop stops for both kinds.
        if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, libraryKey.c_str(), 0, KEY_READ, &versions) != ERROR_SUCCESS) break;
        wchar_t name[64];
        for (DWORD i = 0, n = 64; ::RegEnumKeyExW(versions, i, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, n = 64) {
            const std::string file = registryDefault(HKEY_CLASSES_ROOT, libraryKey + L"\\" + name + L"\\0\\" + kind);
            if (file.empty()) continue;
            std::error_code ignored;
            text += ", " + narrow(name) + " " + narrow(kind) + " " + file +
                    (fs::exists(fs::path(utf8ToUtf16(file)), ignored) ? "" : " (no such file)");
        }
        ::RegCloseKey(versions);
    }
    return text;
}

struct FoundWindows {
    std::vector<HWND> windows;
};

// EnumWindows callback: keeps each top-level window whose title contains the fixed text, and
// returns TRUE so the enumeration goes through all windows.
BOOL CALLBACK collect(HWND window, LPARAM found) {
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    if (std::wstring(title).find(L"nanoCAD") != std::wstring::npos)
        reinterpret_cast<FoundWindows*>(found)->windows.push_back(window);
    return TRUE;
}

}  // namespace

void platformFacts(CheckReport& report, const std::filesystem::path& toolFolder) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    using WineVersion = const char*(CDECL*)();
    // A wine_get_version export in ntdll marks a run under Wine, and its version is appended to
    // the build line.
    const FARPROC found = ntdll ? ::GetProcAddress(ntdll, "wine_get_version") : nullptr;
    const auto wine = reinterpret_cast<WineVersion>(reinterpret_cast<void*>(found));
    report.fact("build", std::string("velmora-tool for Windows x64") + (wine ? std::string(", under Wine ") + wine() : ""));
    const HDC screen = ::GetDC(nullptr);
    // 96 dpi is assumed without a screen device context; scaling is dpi * 100 / 96 in integers, so
    // 144 dpi shows 150 %.
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    report.fact("display scaling", std::to_string(dpi * 100 / 96) + " % (" + std::to_string(dpi) + " dpi)");
    report.fact("ANSI code page", std::to_string(::GetACP()));
    report.fact("this process elevated", elevationText(elevated(::GetCurrentProcess())));
    folderPlaceFacts(report, toolFolder);
}

// The title argument is not used; windows are picked by the text inside collect.
void hostWindowFacts(CheckReport& report, std::u16string_view) {
    FoundWindows found;
    ::EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
    report.fact("windows titled like the host", std::to_string(found.windows.size()));
    for (HWND window : found.windows) {
        wchar_t title[256] = {};
        ::GetWindowTextW(window, title, 256);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        const HANDLE opened = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
        // A process that cannot be opened has no elevation answer and shows as cannot be asked.
        const std::optional<bool> raised = opened ? elevated(opened) : std::nullopt;
        if (opened) ::CloseHandle(opened);
        report.fact("host window", "\"" + narrow(title) + "\", process " + std::to_string(process) + ", enabled " +
                                       yesNo(::IsWindowEnabled(window)) + ", elevated " + elevationText(raised));
    }
}

void activationFacts(CheckReport& report) {
    // The apartment is set up before any COM call.
    com::ensureApartment();
    IUnknown* active = nullptr;
    const HRESULT result = ::GetActiveObject(com::kHostApplicationClass, nullptr, &active);
    // Only whether an object is registered matters, so the reference is released at once.
    if (active) active->Release();
    if (SUCCEEDED(result))
        report.fact("active object", "registered (" + hex(result) + ")");
    else
        report.problem("active object", "none (" + hex(result) + "): the host is not running, runs elevated, or "
                                        "has not registered its application object");
    // The class and interface registrations are reported as facts, whatever the active object
    // lookup gave.
    const std::wstring classKey = L"CLSID\\" + wide(com::guidText(com::kHostApplicationClass));
    const std::string server = registryDefault(HKEY_CLASSES_ROOT, classKey + L"\\LocalServer32");
    report.fact("host class registration", server.empty() ? "none" : "local server " + server);
    report.fact("InanoCADApplication registration", interfaceRegistration(IID_InanoCADApplication));
    report.fact("HostState registration", interfaceRegistration(IID_IHostState));
}

void typeCheckFacts(CheckReport& report, InanoCADApplication& application) {
    for (const std::string& line : com::checkedSlotLines(application)) {
        // A line counts as a problem when it holds MISMATCH or cannot be checked; every other slot
        // line is a fact.
        if (line.find("MISMATCH") != std::string::npos || line.find("cannot be checked") != std::string::npos)
            report.problem("type check", line);
        else
            report.fact("type check", line);
    }
}

}  // namespace velmora::tool
