// The COM adapter against the stand-in host: the composite operations make
// the same calls with the same values through real function tables and
// VARIANTs as they make on the scripted fakes directly; connecting follows
// the host's window and active object; failures and malformed answers end
// an operation with HostError and leave no object alive.
#include <gtest/gtest.h>

#include <functional>

#include "host/com/com_host.h"
#include "platform/window_functions_windows.h"
#include "tests/host/windows/com_stand_in.h"

namespace velmora {
namespace {

using testing::ComStandIn;
using testing::FakeApplication;
using testing::FakeDocument;
using testing::FakeHost;
using testing::FakeWindows;
using testing::StandInFault;
using Calls = std::vector<std::string>;
using Operation = std::function<void(FakeHost&, WindowFunctions&, InanoCADApplication&, HostDocument&)>;

// One composite operation to run both ways; failing names the host calls the FakeHost makes fail,
// and explodeCount is how many objects an explode answers with, 2 unless a case says otherwise.
struct Case {
    const char* name;
    Operation run;
    std::set<std::string> failing = {};
    std::int32_t explodeCount = 2;
};

// Both runs of a case start from this same data, so any difference between the two call logs comes
// from the path the calls take and not from the host's contents.
void script(FakeHost& host, const Case& c) {
    host.layers = {{u"0", 7, u"Continuous", false, false},
                   {u"Hidden", 1, u"DASHED", true, false},
                   {u"Frozen", 250, u"Center2", false, true}};
    host.blocks = {u"door", u"*Model_Space", u"_arrow", u"win_1*", u""};
    host.readyAfterPolls = 2;
    host.explodeCount = c.explodeCount;
    host.failing = c.failing;
}

// A HostError becomes the entry "HostError" in the call log instead of escaping, so a failing case
// still compares which calls came before the failure; any other exception still propagates and
// fails the test.
void runRecorded(FakeHost& host, const Case& c, WindowFunctions& windows, InanoCADApplication& application,
                 HostDocument& document) {
    try {
        c.run(host, windows, application, document);
    } catch (const HostError&) {
        host.calls.push_back("HostError");
    }
}

// The FakeWindows logs into host.calls as well, so window calls and host calls keep their relative
// order in one list.
Calls throughFakes(const Case& c) {
    FakeHost host;
    script(host, c);
    FakeWindows windows;
    windows.calls = &host.calls;
    FakeApplication application(host);
    FakeDocument document(host);
    runRecorded(host, c, windows, application, document);
    return host.calls;
}

// Runs the same case through the COM adapter, with com::hostApplication wrapping ComStandIn's
// application object.
Calls throughCom(const Case& c) {
    FakeHost host;
    script(host, c);
    ComStandIn standIn(host);
    {
        FakeWindows windows;
        windows.calls = &host.calls;
        auto application = com::hostApplication(standIn.application());
        auto document = application->currentDocument();
        // Connecting and fetching the document log calls that throughFakes never makes; clearing
        // them here lets the two logs be compared entry for entry.
        host.calls.clear();
        runRecorded(host, c, windows, *application, *document);
    }
    // A count of 1 is what ComStandIn reports with nothing else held, so any higher count means
    // the adapter kept an object past the operation, including after a HostError.
    EXPECT_EQ(standIn.liveObjects(), 1) << c.name << ": stand-in objects left alive";
    return host.calls;
}

// Host strings are UTF-16; the call log holds UTF-8.
std::string text(const std::u16string& s) { return utf16ToUtf8(s); }

const Case kCases[] = {
    {"layers",
     [](FakeHost& h, WindowFunctions&, InanoCADApplication&, HostDocument& d) {
         DrawingStore store;
         importHostLayers(store, d);
         // Logging each imported layer's name, color, linetype and visible flag makes the
         // comparison cover the converted values, not only the calls made to get them.
         for (const TLayer& l : store.layers)
             h.calls.push_back(text(l.Name) + " " + std::to_string(l.color) + " " + text(l.ltype) + " " +
                               std::to_string(l.visible));
     }},
    {"layer failing", [](FakeHost&, WindowFunctions&, InanoCADApplication&, HostDocument& d) {
         DrawingStore store;
         importHostLayers(store, d);
     }, {"linetypeName Hidden"}},
    {"blocks",
     [](FakeHost& h, WindowFunctions&, InanoCADApplication&, HostDocument& d) {
         for (const auto& name : listHostBlocks(d)) h.calls.push_back("name " + text(name));
     }},
    {"blocks failing", [](FakeHost&, WindowFunctions&, InanoCADApplication&, HostDocument& d) { listHostBlocks(d); },
     {"item 3"}},
    {"insert by command",
     [](FakeHost&, WindowFunctions&, InanoCADApplication&, HostDocument& d) { insertBlockByCommand(d, u"door 1"); }},
    {"insert by clipboard",
     [](FakeHost&, WindowFunctions& w, InanoCADApplication& a, HostDocument& d) {
         insertBlockByClipboard(w, a, d, u"扉");
     }},
    {"insert by clipboard failing",
     [](FakeHost&, WindowFunctions& w, InanoCADApplication& a, HostDocument& d) {
         insertBlockByClipboard(w, a, d, u"door");
     }, {"discardCopiedReference"}},
    {"wait", [](FakeHost&, WindowFunctions& w, InanoCADApplication& a, HostDocument&) { waitForHostReady(w, a); }},
    {"write block",
     [](FakeHost&, WindowFunctions& w, InanoCADApplication&, HostDocument& d) {
         writeBlockFile(w, d, u"door", u"C:\\out\\DWG\\");
     }, {}, 3},
    {"write block, nothing exploded",
     [](FakeHost&, WindowFunctions& w, InanoCADApplication&, HostDocument& d) { writeBlockFile(w, d, u"e", u"C:\\"); },
     {}, 0},
    {"write block, write and delete failing",
     [](FakeHost&, WindowFunctions& w, InanoCADApplication&, HostDocument& d) { writeBlockFile(w, d, u"d", u"C:\\"); },
     {"writeBlock", "deleteReference"}},
    {"write block, explode failing",
     [](FakeHost&, WindowFunctions& w, InanoCADApplication&, HostDocument& d) { writeBlockFile(w, d, u"d", u"C:\\"); },
     {"explodeReference"}},
    {"system variables",
     [](FakeHost& h, WindowFunctions&, InanoCADApplication&, HostDocument& d) {
         // The C++ literal already doubles its backslashes, so the value sent holds two
         // backslashes per separator; the -5 and the never-set UNSET variable go through VARIANTs
         // in the COM run.
         d.setSystemVariable(u"USERS1", std::u16string(u"C:\\\\図面\\\\"));
         d.setSystemVariable(u"USERI1", std::int32_t{-5});
         h.calls.push_back(testing::describe(d.getSystemVariable(u"USERS1")));
         h.calls.push_back(testing::describe(d.getSystemVariable(u"USERI1")));
         h.calls.push_back(testing::describe(d.getSystemVariable(u"UNSET")));
         h.calls.push_back(text(d.documentFullName()));
     }},
};

TEST(ComHost, CompositeOperationsMakeTheSameCallsAsOnTheFakes) {
    // COM needs the thread's apartment set up before the first COM object is touched.
    com::ensureApartment();
    for (const Case& c : kCases) {
        const Calls expected = throughFakes(c);
        // At least two entries are required so that a case whose runs both log nothing cannot pass
        // by comparing two empty lists.
        EXPECT_GT(expected.size(), 1u) << c.name;
        EXPECT_EQ(throughCom(c), expected) << c.name;
    }
}

struct Connect : ::testing::Test {
    FakeHost host;
    // The real window functions are used here, since connecting looks the host up by
    // kHostWindowTitle and the test checks the actual foreground window.
    Win32WindowFunctions windows;
    HostLink link{windows, kHostWindowTitle, com::activeHostApplication, {}};
    void SetUp() override { com::ensureApartment(); }
};

TEST_F(Connect, FindsTheWindowAndTheActiveObjectAndBringsTheHostForward) {
    // With window state 2 connecting first sets state 3 and only then asks for the main window
    // handle; with state 1 the state is left alone.
    for (std::int32_t state : {2, 1}) {
        ComStandIn standIn(host);
        ASSERT_NE(standIn.window(), nullptr) << "the stand-in needs a window (Wine's null graphics driver)";
        host.calls.clear();
        host.windowState = state;
        EXPECT_NE(connectHost(link, true), nullptr);
        const Calls expected = state == 2 ? Calls{"getWindowState", "setWindowState 3", "getMainWindowHandle"}
                                          : Calls{"getWindowState", "getMainWindowHandle"};
        EXPECT_EQ(host.calls, expected);
        EXPECT_EQ(::GetForegroundWindow(), standIn.window());
        EXPECT_EQ(standIn.liveObjects(), 1);
    }
}

TEST_F(Connect, FalseWithoutWindowEnabledWindowOrActiveObject) {
    // Each step removes one condition: no window, then a window whose application is not
    // registered as the active object, then a disabled window, then a failing handle query.
    EXPECT_EQ(connectHost(link, false), nullptr);  // no window at all
    {
        ComStandIn unregistered(host, false);
        EXPECT_EQ(connectHost(link, false), nullptr);
    }
    ComStandIn standIn(host);
    ::EnableWindow(standIn.window(), FALSE);
    EXPECT_EQ(connectHost(link, true), nullptr);
    ::EnableWindow(standIn.window(), TRUE);
    host.failing = {"getMainWindowHandle"};
    EXPECT_EQ(connectHost(link, true), nullptr);
    // The failing getMainWindowHandle ends the attempt, so no call follows it.
    EXPECT_EQ(host.calls, (Calls{"getWindowState", "getMainWindowHandle"}));
    host.failing.clear();
    // With every condition restored the link connects again, and only the one baseline object is
    // alive afterwards.
    EXPECT_NE(connectHost(link, false), nullptr);
    EXPECT_EQ(standIn.liveObjects(), 1);
}

TEST(ComHost, MalformedAnswersEndTheOperationWithHostError) {
    com::ensureApartment();
    struct Hostile {
        StandInFault fault;
        std::function<void(WindowFunctions&, InanoCADApplication&)> run;
    };
    auto write = [](WindowFunctions& w, InanoCADApplication& a) { writeBlockFile(w, *a.currentDocument(), u"d", u"C:\\"); };
    // Each fault makes ComStandIn answer with a malformed value: no document, a state without an
    // interface, or explode results that are empty, start at index one, have two dimensions or
    // hold strings.
    const Hostile cases[] = {
        {StandInFault::NoDocument, [](WindowFunctions&, InanoCADApplication& a) { a.currentDocument(); }},
        {StandInFault::StateWithoutInterface, [](WindowFunctions& w, InanoCADApplication& a) { waitForHostReady(w, a); }},
        {StandInFault::ExplodeEmptyVariant, write},
        {StandInFault::ExplodeLowerBoundOne, write},
        {StandInFault::ExplodeTwoDimensions, write},
        {StandInFault::ExplodeStrings, write},
        {StandInFault::VariableAsDouble,
         [](WindowFunctions&, InanoCADApplication& a) { a.currentDocument()->getSystemVariable(u"USERI1"); }},
    };
    for (const Hostile& c : cases) {
        FakeHost host;
        ComStandIn standIn(host);
        standIn.setFault(c.fault);
        {
            FakeWindows windows;
            auto application = com::hostApplication(standIn.application());
            EXPECT_THROW(c.run(windows, *application), HostError) << static_cast<int>(c.fault);
        }
        // No selectionObject call may be reached, so a malformed explode answer stops
        // writeBlockFile before it goes on to select anything.
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "selectionObject"), 0);
        EXPECT_EQ(standIn.liveObjects(), 1) << static_cast<int>(c.fault) << ": stand-in objects left alive";
    }
}

// Hosts whose type information is missing, or differs from what the tool
// calls: no connection, or HostError naming the slot before any call.
TEST(ComHost, TypeInformationIsCheckedBeforeAnyCall) {
    com::ensureApartment();
    const std::filesystem::path self = executableFile();
    const struct {
        const char* name;
        std::filesystem::path library;
        bool connects;
        std::string error;  // the start of the HostError of a document call
    } cases[] = {
        {"no type information", self.parent_path() / "no-such.tlb", false, ""},
        {"a method inserted before writeBlock", self.wstring() + L"\\2", true,
         "the host's HostDocument (IHostDocument) has method inserted(out long*) at slot 72"},
        {"objects declared IDispatch", self.wstring() + L"\\3", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        ComStandIn standIn(host, true, c.library);
        {
            auto application = com::hostApplication(standIn.application());
            ASSERT_EQ(application != nullptr, c.connects);
            // A host without type information must not connect at all, so there is no document
            // call to try.
            if (!application) continue;
            host.calls.clear();
            try {
                listHostBlocks(*application->currentDocument());
                EXPECT_EQ(c.error, "");
            } catch (const HostError& e) {
                // Only the start of the message is compared, so whatever the adapter appends after
                // the slot description does not matter.
                EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
                EXPECT_NE(c.error, "");
                // Only currentDocument may have been logged: the slot mismatch has to be caught
                // from type information before listHostBlocks' first call reaches the document.
                EXPECT_EQ(host.calls, std::vector<std::string>{"currentDocument"}) << "a call reached the document";
            }
        }
        EXPECT_EQ(standIn.liveObjects(), 1);
    }
}

}  // namespace
}  // namespace velmora
