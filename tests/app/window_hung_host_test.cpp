// The window beside velmora-hostsim.exe in its own process that hangs inside a
// command: the action ends within the deadline, the window goes on taking
// messages meanwhile and its abort button works.
#include <gtest/gtest.h>

#include <windows.h>

#include "host/com/com_host.h"
#include "platform/utf.h"
#include "platform/window_functions_windows.h"
#include "tests/host/windows/hostsim_exe.h"
#include "window_test_support.h"

namespace velmora::test {
namespace {

// What the timer below sees and does while the host hangs.
struct WhileHung {
    TForm73* form = nullptr;
    int ticks = 0;
};
WhileHung g_hung;

TEST(HungHostWindow, GetBlocksEndsWhileTheWindowTakesClicks) {
    testing::HostsimExe host(L"--fault hang-on-command");
    ToolDir dir;
    auto log = std::make_shared<ScriptedDialogs::Log>();
    // A command hangs: given up after 10 s here (the window's own deadline
    // for commands is 120 s).
    std::unique_ptr<TForm73> f = makeForm(dir, log, std::make_unique<Win32WindowFunctions>(), [](WindowHandle w) {
        return com::activeHostApplicationWith(w, {std::chrono::seconds(10), std::chrono::seconds(10)});
    });
    f->show();
    g_hung = {f.get(), 0};
    // The names are listed; the first block's listing then hangs the host.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        if (++g_hung.ticks == 30) drive::click(*g_hung.form->Button5);
    });
    f->runFlag = true;
    drive::click(*f->Button2);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(f->ListBox1->count(), 22);
    EXPECT_GT(g_hung.ticks, 50) << "the window took no messages while the host hung";
    EXPECT_FALSE(f->runFlag) << "the abort button did not work while the host hung";
    EXPECT_FALSE(f->Image1->picture());
    // As for a host lost during the listing: the standard error box, once.
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].kind, DialogCall::Error);
    EXPECT_EQ(log->calls[0].text, u"nanoCAD との通信に失敗しました。\nthe host did not answer within 10 s");
}

}  // namespace
}  // namespace velmora::test
