// The hand-over through a message-only window named by the key: the asking
// process lets the running one take the foreground, then sends it a message.
#include <windows.h>

#include "ui/controls.h"
#include "ui/hand_over.h"
#include "ui/win32/win32_native.h"

namespace velmora {

namespace {

// The private message an asking process sends to the listener; taking it from the WM_APP range
// keeps it clear of the system's own messages.
constexpr UINT kComeForward = WM_APP + 17;
constexpr UINT kAnswerMs = 2000;
// The answer handOverProc gives to kComeForward, so the asker can tell a real listener from a
// window that would reply with DefWindowProc's zero.
constexpr LRESULT kHere = 0x7E1E;
const wchar_t* const kHandOverClass = L"VelmoraHandOver";

// Each char becomes one wchar_t, so the listener's title and the search in askWindowForward match
// whenever both sides pass the same key.
std::wstring wideKey(const std::string& key) { return std::wstring(key.begin(), key.end()); }

LRESULT CALLBACK handOverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kComeForward) return ::DefWindowProcW(window, message, wParam, lParam);
    // The form pointer is set by the constructor just after the window exists; while it is still
    // unset, the message is answered with kHere but nothing is brought forward.
    if (auto* form = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        form->restore();
        HWND shown = windowOf(*form);
        ::ShowWindow(shown, SW_SHOW);
        ::SetForegroundWindow(shown);
    }
    return kHere;
}

}  // namespace

struct WindowHandOver::Native {
    HWND listener = nullptr;
};

WindowHandOver::WindowHandOver(TForm& form, const std::string& key) : native_(std::make_unique<Native>()) {
    // The class is registered once per process by this function-local static; if registration
    // fails, no listener is made and other processes find none.
    static const ATOM windowClass = [] {
        WNDCLASSW description{};
        description.lpfnWndProc = handOverProc;
        description.hInstance = ::GetModuleHandleW(nullptr);
        description.lpszClassName = kHandOverClass;
        return ::RegisterClassW(&description);
    }();
    if (!windowClass) return;
    // A message-only window (parent HWND_MESSAGE) is never shown, and FindWindowExW with
    // HWND_MESSAGE finds it by class and by the key as its title.
    native_->listener = ::CreateWindowExW(0, kHandOverClass, wideKey(key).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (native_->listener) ::SetWindowLongPtrW(native_->listener, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
}

WindowHandOver::~WindowHandOver() {
    if (native_->listener) ::DestroyWindow(native_->listener);
}

bool askWindowForward(const std::string& key) {
    HWND listener = ::FindWindowExW(HWND_MESSAGE, nullptr, kHandOverClass, wideKey(key).c_str());
    if (!listener) return false;
    DWORD process = 0;
    ::GetWindowThreadProcessId(listener, &process);
    ::AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG with a two-second limit keeps a hung listener from blocking the asker; the
    // result is true only when the reply is kHere.
    return ::SendMessageTimeoutW(listener, kComeForward, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &answer) && answer == kHere;
}

}  // namespace velmora
