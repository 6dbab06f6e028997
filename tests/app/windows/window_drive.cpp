// velmora-window-drive.exe: reads and drives the window of another process
// with window messages, as a user's input reaches it, for the screenshot
// test. Commands (TITLE is the window's caption):
//   wait TITLE SECONDS   until the window exists (exit 1 when it does not)
//   facts TITLE          every control: class, position in the window, text
//   tab TITLE N          selects tab N with the arrow keys, as a user does
//   click TITLE CAPTION  clicks the shown button of that caption and waits
//                        for its handler to end, answering every box "Yes"
//                        (or OK) and printing its text
//   select TITLE ROW     selects that row of the shown list box as a click
//                        does, and waits likewise
//   rows TITLE           prints the row count of the shown list box
//   close TITLE          closes the window
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/utf.h"

namespace {

std::wstring wideOf(const char* text) {
    const std::u16string s = velmora::utf8ToUtf16(text);
    return std::wstring(s.begin(), s.end());
}

std::string utf8Of(const std::wstring& text) {
    return velmora::utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

BOOL CALLBACK printFact(HWND window, LPARAM form) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    const std::wstring text = textOf(window);
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, reinterpret_cast<HWND>(form), reinterpret_cast<POINT*>(&r), 2);
    std::printf("%s %ld,%ld,%ld,%ld %s\n", utf8Of(name).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                utf8Of(text).c_str());
    return TRUE;
}

HWND tabsOf(HWND form) {
    HWND found = nullptr;
    ::EnumChildWindows(
        form,
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (std::wstring(name) != WC_TABCONTROLW) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int selectTab(HWND form, int index) {
    HWND tabs = tabsOf(form);
    if (!tabs) return 1;
    for (int step = 0; step < 8; ++step) {
        const int current = static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        if (current == index) return 0;
        const WPARAM key = current < index ? VK_RIGHT : VK_LEFT;
        ::PostMessageW(tabs, WM_KEYDOWN, key, 1);
        ::PostMessageW(tabs, WM_KEYUP, key, 1 | 3u << 30);
        ::Sleep(300);
    }
    return 1;
}

// The first shown child of `form` of that class (and caption, when given).
HWND shownChild(HWND form, const std::wstring& className, const std::wstring& caption = L"") {
    struct Search {
        std::wstring className, caption;
        HWND found = nullptr;
    } search{className, caption};
    ::EnumChildWindows(
        form,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (_wcsicmp(name, s.className.c_str()) != 0 || !::IsWindowVisible(window)) return TRUE;
            if (!s.caption.empty() && textOf(window) != s.caption) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message box of the form's process, when one is shown.
HWND shownBox(HWND form) {
    struct Search {
        DWORD process = 0;
        HWND found = nullptr;
    } search;
    ::GetWindowThreadProcessId(form, &search.process);
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != s.process || std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs `act` (a message sent to the form, returning when its handler ends)
// while every box the form shows meanwhile is answered as a user would.
int actAnswering(HWND form, const std::function<void()>& act) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        act();
        done = true;
    });
    while (!done) {
        if (HWND box = shownBox(form)) {
            HWND text = shownChild(box, L"Static");
            std::fprintf(stderr, "box: %s\n", utf8Of(text ? textOf(text) : L"").c_str());
            ::PostMessageW(box, WM_COMMAND, ::GetDlgItem(box, IDYES) ? IDYES : IDOK, 0);
        }
        ::Sleep(100);
    }
    worker.join();
    return 0;
}

constexpr UINT kHandlerPatienceMs = 300000;

int click(HWND form, const std::wstring& caption) {
    HWND button = shownChild(form, L"Button", caption);
    if (!button) return std::fputs("velmora-window-drive: no such button\n", stderr), 1;
    return actAnswering(form, [&] {
        ::SendMessageTimeoutW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                              reinterpret_cast<LPARAM>(button), SMTO_NORMAL, kHandlerPatienceMs, nullptr);
    });
}

int selectRow(HWND form, int row) {
    HWND list = shownChild(form, L"ListBox");
    if (!list) return std::fputs("velmora-window-drive: no list box\n", stderr), 1;
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    return actAnswering(form, [&] {
        ::SendMessageTimeoutW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(list), SMTO_NORMAL, kHandlerPatienceMs, nullptr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments as UTF-8, from the wide command line (captions hold Japanese).
    const std::vector<std::string> args = velmora::commandLineArguments(argc, argv);
    if (args.size() < 2) {
        std::fputs("usage: velmora-window-drive wait|facts|tab|click|select|rows|close TITLE [ARG]\n", stderr);
        return 2;
    }
    const std::string command = args[0];
    const std::wstring title = wideOf(args[1].c_str());
    const std::string arg = args.size() > 2 ? args[2] : std::string();
    if (command == "wait") {
        const int seconds = arg.empty() ? 30 : std::atoi(arg.c_str());
        for (int i = 0; i < seconds * 10; ++i) {
            if (HWND form = ::FindWindowW(nullptr, title.c_str()); form && ::IsWindowVisible(form)) return 0;
            ::Sleep(100);
        }
        return 1;
    }
    HWND form = ::FindWindowW(nullptr, title.c_str());
    if (!form) {
        std::fputs("velmora-window-drive: no such window\n", stderr);
        return 1;
    }
    if (command == "facts") return ::EnumChildWindows(form, printFact, reinterpret_cast<LPARAM>(form)), 0;
    if (command == "tab" && !arg.empty()) return selectTab(form, std::atoi(arg.c_str()));
    if (command == "click" && !arg.empty()) return click(form, wideOf(arg.c_str()));
    if (command == "select" && !arg.empty()) return selectRow(form, std::atoi(arg.c_str()));
    if (command == "rows") {
        HWND list = shownChild(form, L"ListBox");
        return std::printf("%d\n", list ? static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0), 0;
    }
    if (command == "close") return ::PostMessageW(form, WM_CLOSE, 0, 0) ? 0 : 1;
    std::fputs("velmora-window-drive: unknown command\n", stderr);
    return 2;
}
