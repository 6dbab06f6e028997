// The COM adapter against velmora-hostsim.exe in its own process, so that
// every call is marshalled between processes as with the real host: the
// composite operations make the calls they make on the simulated host's core
// in this process; a host that hangs, exits or stays busy ends the operation
// with HostError within the deadline while this thread's messages are
// dispatched; answers of the wrong shape end it with HostError and leave no
// object alive in the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/com/com_host.h"
#include "host/sim/sim_local_channel.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/window_functions_windows.h"
#include "tests/host/windows/com_stand_in.h"
#include "tests/host/windows/hostsim_exe.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Log = std::vector<nlohmann::json>;
using testing::HostsimExe;

// The calls the tool made, without the polls of the host's state (their
// number follows the host's pace).
std::vector<std::string> callsIn(const Log& log) {
    std::vector<std::string> calls;
    for (const auto& entry : log)
        if (entry.contains("call") && entry["call"] != "state.isHostReady" && entry["call"] != "app.connect")
            calls.push_back(entry.dump());
    return calls;
}

// The simulated host's core in this process behind the stand-in, its calls
// logged as velmora-hostsim.exe logs them.
class HostInProcess {
public:
    HostInProcess()
        : standIn_(
              [this](HWND window) {
                  sim::SimHostOptions options;
                  options.windowHandle = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(window));
                  host_ = std::make_shared<sim::SimHost>(sim::loadDrawing(executableFolder() / "sample.dxf"), options,
                                                         [this](const nlohmann::json& entry) { log_.push_back(entry); });
                  return simulatedHostApplication(std::make_shared<sim::LocalHostChannel>(host_));
              },
              nullptr) {}
    const Log& log() const { return log_; }

private:
    Log log_;
    std::shared_ptr<sim::SimHost> host_;
    testing::ComStandIn standIn_;
};

using Operation = std::function<void(HostLink&, InanoCADApplication&, HostDocument&)>;

// The deadlines of these tests: a host that hangs is given up after 10 s
// whatever the call.
constexpr com::HostCallDeadlines kTestDeadlines{std::chrono::seconds(10), std::chrono::seconds(10)};

// Runs `run` against the running host; "HostError" when it ended so.
std::string runAgainstHost(const Operation& run, com::HostCallDeadlines deadlines = kTestDeadlines) {
    Win32WindowFunctions windows;
    HostLink link{windows, kHostWindowTitle,
                  [deadlines](WindowHandle w) { return com::activeHostApplicationWith(w, deadlines); },
                  executableFolder()};
    try {
        auto application = connectHost(link, false);
        if (!application) return "no host";
        auto document = application->currentDocument();
        run(link, *application, *document);
        return "done";
    } catch (const HostError& e) {
        return std::string("HostError: ") + e.what();
    }
}

struct HostsimCom : ::testing::Test {
    void SetUp() override { com::ensureApartment(); }
    testsupport::TempDir out;
};

struct NamedOperation {
    const char* name;
    Operation run;
};

// Every composite operation the window runs, writing into `folder`.
std::vector<NamedOperation> compositeOperations(const std::u16string& folder) {
    return {
        {"layers", [](HostLink&, InanoCADApplication&, HostDocument& d) {
             DrawingStore store;
             importHostLayers(store, d);
         }},
        {"blocks", [](HostLink&, InanoCADApplication&, HostDocument& d) { listHostBlocks(d); }},
        {"insert by command", [](HostLink& l, InanoCADApplication& a, HostDocument& d) {
             insertBlockByCommand(d, u"door");
             waitForHostReady(l.windows, a);
         }},
        {"insert by clipboard", [](HostLink& l, InanoCADApplication& a, HostDocument& d) {
             insertBlockByClipboard(l.windows, a, d, u"ボルト");
         }},
        {"write block", [folder](HostLink& l, InanoCADApplication&, HostDocument& d) {
             writeBlockFile(l.windows, d, u"gear", folder);
         }},
        {"system variables", [](HostLink&, InanoCADApplication&, HostDocument& d) {
             d.setSystemVariable(u"USERS1", std::u16string(u"C:\\\\図面\\\\"));
             d.setSystemVariable(u"USERI1", std::int32_t{-5});
             d.getSystemVariable(u"USERS1");
             d.documentFullName();
         }},
        {"listing", [](HostLink& l, InanoCADApplication&, HostDocument&) { makeBlockItemList(l, u"hex-nut", 10); }},
    };
}

TEST_F(HostsimCom, CompositeOperationsMakeTheCallsTheyMakeInProcess) {
    const auto cases = compositeOperations((out.path() / "").u16string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> inProcess;
        {
            HostInProcess host;
            EXPECT_EQ(runAgainstHost(c.run), "done");
            inProcess = callsIn(host.log());
        }
        HostsimExe host;
        EXPECT_EQ(runAgainstHost(c.run), "done");
        EXPECT_GT(inProcess.size(), 1u);
        EXPECT_EQ(callsIn(host.log()), inProcess);
    }
}

// Hosts whose type libraries differ from the tool's. Where a used slot holds
// another operation, every operation ends with an error naming that slot and
// nothing reaches the document; objects declared as plain IDispatch and a
// 64-bit window handle are served as the faithful host is.
TEST_F(HostsimCom, HostsWhoseInterfacesDifferAreCheckedBeforeAnyCall) {
    const auto operations = compositeOperations((out.path() / "").u16string());
    const struct {
        const wchar_t* variant;
        std::string ends;
    } cases[] = {
        {L"shifted", "HostError: the host's HostDocument (IHostDocument) has method inserted(out long*) at slot 72, where writeBlock"},
        {L"dispatch-returns", "done"},
        {L"wide-handle", "done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(c.variant))));
        HostsimExe host(std::wstring(L"--interface-variant ") + c.variant);
        for (const auto& operation : operations) {
            SCOPED_TRACE(operation.name);
            const std::string ended = runAgainstHost(operation.run);
            EXPECT_EQ(ended.substr(0, c.ends.size()), c.ends) << ended;
        }
        // Brought to the front through the window handle the host gives.
        Win32WindowFunctions windows;
        HostLink link{windows, kHostWindowTitle, com::activeHostApplication, executableFolder()};
        EXPECT_NE(connectHost(link, true), nullptr);
        if (c.ends != "done") {
            for (const auto& entry : host.log()) EXPECT_NE(entry.value("call", "").substr(0, 4), "doc.") << entry.dump();
        }
    }
}

// A message of this thread dispatched while a call waits counts here.
int g_ticks = 0;

TEST_F(HostsimCom, AHostThatHangsExitsOrStaysBusyEndsTheOperation) {
    const struct {
        const char* name;
        std::wstring options;
        bool stopped;      // every thread of the host stopped once connected
        std::string ends;  // the start of what the operation ends with
    } cases[] = {
        {"hangs in a command", L"--fault hang-on-command", false, "HostError: the host did not answer"},
        {"stopped", L"", true, "HostError: the host did not answer"},
        {"exits in a command", L"--fault exit-on-command", false, "HostError: the host's sendCommand failed"},
        {"busy for a moment", L"--busy 1500", false, "done"},
        {"busy past the deadline", L"--busy 30000", false, "HostError: the host's sendCommand failed (0x80010001)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostsimExe host(c.options);
        g_ticks = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; });
        const std::string ended = runAgainstHost([&](HostLink& l, InanoCADApplication& a, HostDocument& d) {
            if (c.stopped) host.suspend();
            insertBlockByCommand(d, u"door");
            waitForHostReady(l.windows, a);
        });
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(ended.substr(0, c.ends.size()), c.ends) << ended;
        if (c.ends.find("did not answer") != std::string::npos) {
            EXPECT_GT(g_ticks, 5) << "no message was dispatched while the call waited";
        }
    }
}

// An explode that answers after 11.5 s: within the long deadline of calls
// that act on the drawing; past a shorter one the write ends with the
// error, the late answer is let go of on the thread that waited for it, and
// the actions after it work as before.
TEST_F(HostsimCom, AnAnswerAfterTheDeadlineIsLetGoOfWithoutHarm) {
    HostsimExe host(L"--fault explode-late");
    const auto write = [&](HostLink& l, InanoCADApplication&, HostDocument& d) {
        writeBlockFile(l.windows, d, u"gear", (out.path() / "").u16string());
    };
    EXPECT_EQ(runAgainstHost(write, com::HostCallDeadlines{}), "done");
    const std::string ended = runAgainstHost(write, {std::chrono::seconds(10), std::chrono::seconds(5)});
    EXPECT_EQ(ended.substr(0, 34), "HostError: the host did not answer") << ended;
    const auto blocks = [](HostLink&, InanoCADApplication&, HostDocument& d) { EXPECT_FALSE(listHostBlocks(d).empty()); };
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(runAgainstHost(blocks), "done");
        ::Sleep(2000);  // the late answer has come by the second round
    }
    const Log log = host.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().value("live", 0), 1) << log.back().dump();
}

TEST_F(HostsimCom, MalformedAnswersEndTheOperationAndLeaveNoObjectAlive) {
    auto write = [&](HostLink& l, InanoCADApplication&, HostDocument& d) {
        writeBlockFile(l.windows, d, u"door", (out.path() / "").u16string());
    };
    const struct {
        const wchar_t* fault;
        Operation run;
    } cases[] = {
        {L"state-without-interface", [](HostLink& l, InanoCADApplication& a, HostDocument&) { waitForHostReady(l.windows, a); }},
        {L"explode-empty", write},
        {L"explode-lower-bound-one", write},
        {L"explode-two-dimensions", write},
        {L"explode-strings", write},
        {L"variable-as-double", [](HostLink&, InanoCADApplication&, HostDocument& d) { d.getSystemVariable(u"USERI1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(c.fault))));
        HostsimExe host(std::wstring(L"--fault ") + c.fault);
        EXPECT_EQ(runAgainstHost(c.run).substr(0, 10), "HostError:");
        const Log log = host.log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().value("live", 0), 1) << log.back().dump();
    }
    // No document at all: nothing to run an operation on.
    HostsimExe host(L"--fault no-document");
    EXPECT_EQ(runAgainstHost([](HostLink&, InanoCADApplication&, HostDocument&) {}).substr(0, 10), "HostError:");
}

}  // namespace
}  // namespace velmora
