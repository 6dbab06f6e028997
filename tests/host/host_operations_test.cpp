// The composite host operations against scripted host objects: the order of
// the calls, the waits and polls, the tolerated failures and the refusal of
// names that hold control characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/host/fake_host.h"

namespace velmora {
namespace {

using testing::FakeApplication;
using testing::FakeDocument;
using testing::FakeHost;
using testing::FakeWindows;
using Calls = std::vector<std::string>;

struct Fixture : ::testing::Test {
    FakeHost host;
    FakeWindows windows;
    FakeApplication application{host};
    FakeDocument document{host};
    void SetUp() override { windows.calls = &host.calls; }
    long count(const std::string& call) const { return std::count(host.calls.begin(), host.calls.end(), call); }
};

using WaitForHostReady = Fixture;

// At most 600 polls of 100 ms each, so the wait gives up after about 60 s when the host never
// reports ready, and every poll sleeps for the same 100 ms.
TEST_F(WaitForHostReady, PollsEvery100msAtMost600Times) {
    waitForHostReady(windows, application);
    EXPECT_EQ(windows.sleeps.size(), 600u);
    EXPECT_TRUE(std::all_of(windows.sleeps.begin(), windows.sleeps.end(), [](auto ms) { return ms == 100; }));
    EXPECT_EQ(host.readyPolls, 600);
    EXPECT_EQ(windows.pumps, 600);
    // Each poll: sleep, messages, then the state.
    Calls first(host.calls.begin(), host.calls.begin() + 4);
    // The first four recorded calls make up one whole poll; the pump comes before the state query,
    // so messages are handled before each readiness check.
    EXPECT_EQ(first, (Calls{"sleep 100", "pump", "getHostState", "isHostReady"}));
}

TEST_F(WaitForHostReady, EndsWhenReadyOrOnEscape) {
    // The fake reports ready on its third poll, so the wait ends after three polls instead of
    // running to 600.
    host.readyAfterPolls = 3;
    waitForHostReady(windows, application);
    EXPECT_EQ(host.readyPolls, 3);

    FakeHost other;
    FakeApplication app2(other);
    FakeWindows w2;
    w2.escapeAfterPumps = 2;  // Escape goes down during the second wait step
    // The escape shows up in the second step's pump, before that step queries the state, so only
    // the first step's poll reaches the host.
    waitForHostReady(w2, app2);
    EXPECT_EQ(w2.sleeps.size(), 2u);
    EXPECT_EQ(other.readyPolls, 1);
}

using ConnectHost = Fixture;

// A missing window and a disabled window both give nullptr before the factory runs; a factory that
// throws HostError also gives nullptr instead of passing the error on.
TEST_F(ConnectHost, FailsWithoutWindowDisabledWindowOrApplication) {
    int factoryCalls = 0;
    HostLink link{windows, kHostWindowTitle,
                  [&](WindowHandle) -> std::unique_ptr<InanoCADApplication> {
                      ++factoryCalls;
                      return std::make_unique<FakeApplication>(host);
                  },
                  "/tool/"};
    windows.windowExists = false;
    EXPECT_EQ(connectHost(link, true), nullptr);
    windows.windowExists = true;
    windows.enabled = false;
    EXPECT_EQ(connectHost(link, true), nullptr);
    EXPECT_EQ(factoryCalls, 0);

    windows.enabled = true;
    link.obtainApplication = [](WindowHandle) -> std::unique_ptr<InanoCADApplication> { throw HostError("gone"); };
    EXPECT_EQ(connectHost(link, false), nullptr);

    link.obtainApplication = [&](WindowHandle) -> std::unique_ptr<InanoCADApplication> {
        return std::make_unique<FakeApplication>(host);
    };
    // A failing getMainWindowHandle only matters when the window is brought forward: with the
    // second argument true the connection is refused, with false it succeeds.
    host.failing = {"getMainWindowHandle"};
    EXPECT_EQ(connectHost(link, true), nullptr);  // a failure while bringing it forward
    EXPECT_NE(connectHost(link, false), nullptr);
}

TEST_F(ConnectHost, BringsToFrontRestoringStateTwoOnly) {
    HostLink link{windows, kHostWindowTitle,
                  [&](WindowHandle) -> std::unique_ptr<InanoCADApplication> {
                      return std::make_unique<FakeApplication>(host);
                  },
                  "/tool/"};
    // Window state 2 is changed to 3 before the foreground call, while state 1 is left as it is;
    // without bringing forward, finding the window is the only call made.
    host.windowState = 2;
    ASSERT_NE(connectHost(link, true), nullptr);
    EXPECT_EQ(host.calls, (Calls{"findWindow", "getWindowState", "setWindowState 3", "getMainWindowHandle", "foreground 77"}));

    host.calls.clear();
    host.windowState = 1;
    ASSERT_NE(connectHost(link, true), nullptr);
    EXPECT_EQ(host.calls, (Calls{"findWindow", "getWindowState", "getMainWindowHandle", "foreground 77"}));

    host.calls.clear();
    ASSERT_NE(connectHost(link, false), nullptr);
    EXPECT_EQ(host.calls, (Calls{"findWindow"}));
}

using LayersAndBlocks = Fixture;

TEST_F(LayersAndBlocks, LayerRowsAndTheSecondHiddenStateAskedOnlyWhenNeeded) {
    // The fields are name, colour, line type and two hidden flags; "Frozen" sets the first flag
    // and "Off" sets the second.
    host.layers = {{u"0", 7, u"Continuous", false, false},
                   {u"Frozen", 300, u"hidden", true, false},
                   {u"Off", -5, u"CENTER", false, true}};
    DrawingStore store;
    // Ten stale rows before the import and three after it show that the import replaces the
    // store's layers instead of appending to them.
    store.layers.resize(10);
    importHostLayers(store, document);
    ASSERT_EQ(store.layers.size(), 3u);
    EXPECT_EQ(store.layers[0].Name, u"0");
    EXPECT_TRUE(store.layers[0].visible);
    EXPECT_EQ(store.layers[1].ltype, u"hidden");  // letter case as the host gives it
    EXPECT_EQ(store.layers[1].color, 300);
    EXPECT_FALSE(store.layers[1].visible);
    EXPECT_EQ(store.layers[2].color, -5);
    EXPECT_FALSE(store.layers[2].visible);
    // "Frozen" is already hidden by its first flag, so the second state is never asked for it;
    // "Off" needs that query to be found hidden.
    EXPECT_EQ(count("hiddenStateB Frozen"), 0);
    EXPECT_EQ(count("hiddenStateB Off"), 1);
}

TEST_F(LayersAndBlocks, NamesBeginningWithStarOrUnderscoreAreSkipped) {
    // Only a leading '*' or '_' drops a name: "a_b", "b*" and the empty name are kept, and the
    // order of the host is kept as well.
    host.blocks = {u"*Model_Space", u"door", u"_ArchTick", u"a_b", u"b*", u"", u"*U1", u"ボルト"};
    EXPECT_EQ(listHostBlocks(document), (std::vector<std::u16string>{u"door", u"a_b", u"b*", u"", u"ボルト"}));
}

TEST_F(LayersAndBlocks, NamesReadBeforeAFailureAreHandedOver) {
    host.blocks = {u"door", u"*U1", u"window", u"stair", u"roof"};
    // Items are counted from 0, so door (0), *U1 (1, skipped) and window (2) are read before item
    // 3 throws; the callback gets the two kept names before the exception leaves.
    host.failing = {"item 3"};
    std::vector<std::u16string> added;
    EXPECT_THROW(listHostBlocks(document, [&](std::u16string name) { added.push_back(std::move(name)); }),
                 HostError);
    EXPECT_EQ(added, (std::vector<std::u16string>{u"door", u"window"}));
}

using Insert = Fixture;

// A space ends an answer on the host's command line: a name holding one goes
// in double quotes; a double quotation mark cannot be carried and nothing is sent.
TEST_F(Insert, ByCommandSendsCancelThenInsertWithTheName) {
    // Each insert is preceded by a cancel, and the name and the answer each end with a carriage
    // return.
    insertBlockByCommand(document, u"door");
    EXPECT_EQ(host.calls, (Calls{"sendCommand ^C^C", "sendCommand -insert\rdoor\r"}));
    host.calls.clear();
    insertBlockByCommand(document, u"door 1");
    EXPECT_EQ(host.calls, (Calls{"sendCommand ^C^C", "sendCommand -insert\r\"door 1\"\r"}));
    host.calls.clear();
    // The quoted name is refused before the cancel is sent, so the host's command line is left
    // untouched.
    EXPECT_THROW(insertBlockByCommand(document, u"door \"1\""), HostError);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(Insert, ByClipboardStepsThenWaits) {
    // With the host ready at its first poll, the insert ends with exactly one wait step after
    // pasteclip.
    host.readyAfterPolls = 1;
    insertBlockByClipboard(windows, application, document, u"door");
    Calls expected = {"insertionSpace",
                      "insertReference empty door 1.000000 1.000000 1.000000 0.000000 omitted",
                      "sendCommand ^C^C",
                      "sendCommand copybase\rL\r\r0,0,0\r",
                      "discardCopiedReference",
                      "sendCommand pasteclip\r",
                      "sleep 100",
                      "pump",
                      "getHostState",
                      "isHostReady"};
    EXPECT_EQ(host.calls, expected);
}

TEST_F(Insert, ByClipboardStopsAtAFailedStep) {
    // Once insertReference fails, none of the later commands (cancel, copybase, pasteclip) is
    // sent.
    host.failing = {"insertReference"};
    EXPECT_THROW(insertBlockByClipboard(windows, application, document, u"door"), HostError);
    EXPECT_EQ(count("sendCommand ^C^C"), 0);
}

using WriteBlock = Fixture;

TEST_F(WriteBlock, InsertsWaitsExplodesSelectsWritesAndCleansUp) {
    // The output path is the folder followed by the name and ".dwg". The fake explodes into two
    // entities, each added to the selection and followed by a pump, and the 500 ms sleep comes
    // between the insert and the explode.
    writeBlockFile(windows, document, u"door", u"/out/DWG/");
    Calls expected = {"insertionSpace",
                      "insertReference (0.000000,0.000000,0.000000) door 1.000000 1.000000 1.000000 0.000000 omitted",
                      "sleep 500",
                      "explodeReference",
                      "selectionObject",
                      "clearSelection",
                      "addToSelection entity 0",
                      "pump",
                      "addToSelection entity 1",
                      "pump",
                      "writeBlock /out/DWG/door.dwg",
                      "eraseSelected",
                      "clearSelection",
                      "deleteReference"};
    EXPECT_EQ(host.calls, expected);
}

TEST_F(WriteBlock, EmptyExplodeWritesNothingButDeletesTheReference) {
    // With nothing exploded, selection and writing are skipped, but the inserted reference is
    // still deleted last.
    host.explodeCount = 0;
    writeBlockFile(windows, document, u"empty", u"/out/");
    EXPECT_EQ(count("selectionObject"), 0);
    EXPECT_EQ(count("writeBlock /out/empty.dwg"), 0);
    EXPECT_EQ(host.calls.back(), "deleteReference");
}

TEST_F(WriteBlock, ToleratesWriteAndDeleteFailuresOnly) {
    // A failed write or delete is swallowed: the selection is still erased and the delete is still
    // the final call.
    host.failing = {"writeBlock", "deleteReference"};
    EXPECT_NO_THROW(writeBlockFile(windows, document, u"door", u"/out/"));
    EXPECT_EQ(count("eraseSelected"), 1);
    EXPECT_EQ(host.calls.back(), "deleteReference");

    host.calls.clear();
    // A failure in explodeReference propagates and stops the cleanup, so deleteReference is never
    // called.
    host.failing = {"explodeReference"};
    EXPECT_THROW(writeBlockFile(windows, document, u"door", u"/out/"), HostError);
    EXPECT_EQ(count("deleteReference"), 0);  // the reference stays, as the host left it
}

// A fixture that gives each test its own temporary program folder, named from the random seed and
// the test name, and removes it afterwards.
struct ListingRun : Fixture {
    std::filesystem::path folder;
    int factoryCalls = 0;
    void SetUp() override {
        Fixture::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("velmora-listing-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Appending "" to the folder gives it a trailing separator, so the code under test can put
    // file names directly after it; the factory counts how often the application is obtained.
    HostLink link() {
        return HostLink{windows, kHostWindowTitle,
                        [this](WindowHandle) -> std::unique_ptr<InanoCADApplication> {
                            ++factoryCalls;
                            return std::make_unique<FakeApplication>(host);
                        },
                        folder / ""};
    }
};

// A folder as USERS1 holds it: every backslash doubled (on Windows every
// separator is one).
std::string lispString(std::string text) {
    // Each backslash found gets a second one inserted before it, and the search goes on two places
    // further so the pair is not matched again; "a\b" becomes "a\\b".
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2)) text.insert(at, 1, '\\');
    return text;
}

TEST_F(ListingRun, SetsVariablesSendsCommandsAndWaitsForTheFlag) {
    std::ofstream(folder / "listBlockItems.txt") << "old";
    // The flag is set on the third read of USERI1, which makes three reads and three 100 ms
    // sleeps.
    host.flagAfterReads = 3;
    HostLink l = link();
    EXPECT_TRUE(makeBlockItemList(l, u"door", 60));
    // A list left over from an earlier run is deleted before the commands are sent, so a stale
    // file cannot be taken for a fresh result.
    EXPECT_FALSE(std::filesystem::exists(folder / "listBlockItems.txt"));  // the old list was deleted
    std::string dir = (folder / "").string();
    Calls expected = {"findWindow",
                      "currentDocument",
                      "setSystemVariable USERS1 \"" + lispString(dir) + "\"",
                      "setSystemVariable USERS2 \"door\"",
                      "setSystemVariable USERI1 0",
                      "sendCommand ^C^C",
                      "sendCommand LSP\rL\r" + dir + "Velmora.lsp\r",
                      "sendCommand makeBlockItems\r"};
    EXPECT_EQ(Calls(host.calls.begin(), host.calls.begin() + 8), expected);
    EXPECT_EQ(count("getSystemVariable USERI1"), 3);
    EXPECT_EQ(windows.sleeps, (std::vector<std::uint32_t>{100, 100, 100}));
}

// The script's file name goes in double quotes when the folder holds a space;
// a folder holding a double quotation mark is refused with nothing sent.
TEST_F(ListingRun, FolderBackslashesAreDoubledInUsers1Only) {
    // On POSIX the backslash is an ordinary character in the folder name. It is doubled only in
    // USERS1, and the space puts quotes around the script path in the LSP command, which keeps the
    // backslash single.
    folder /= "a\\b c";
    std::filesystem::create_directories(folder);
    host.flagAfterReads = 1;
    HostLink l = link();
    ASSERT_TRUE(makeBlockItemList(l, u"door", 60));
    std::string dir = (folder / "").string();
    EXPECT_EQ(count("setSystemVariable USERS1 \"" + lispString(dir) + "\""), 1);
    EXPECT_EQ(count("sendCommand LSP\rL\r\"" + dir + "Velmora.lsp\"\r"), 1);

    host.calls.clear();
    // A double quotation mark in the program folder cannot be quoted, so the call throws before
    // even findWindow is sent.
    l.programFolder = folder / "say \"hi\"";
    EXPECT_THROW(makeBlockItemList(l, u"door", 60), HostError);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ListingRun, FalseAfterTheTimeoutAndAtOnceWithoutHost) {
    HostLink l = link();
    std::uint32_t start = windows.now;
    EXPECT_FALSE(makeBlockItemList(l, u"door", 60));
    // The subtraction is done on unsigned 32-bit values, so it gives the elapsed ticks even when
    // the counter wraps; with 60 s allowed the wait ends between 60000 and 60100 ms.
    std::uint32_t waited = windows.now - start;  // across the tick counter's wrap
    EXPECT_GT(waited, 60000u);
    EXPECT_LE(waited, 60100u);

    host.calls.clear();
    windows.enabled = false;  // modal
    EXPECT_FALSE(makeBlockItemList(l, u"door", 60));
    windows.enabled = true;
    windows.windowExists = false;
    EXPECT_FALSE(makeBlockItemList(l, u"door", 60));
    // A disabled window and a missing window each stop the listing after findWindow alone, without
    // throwing.
    EXPECT_EQ(host.calls, (Calls{"findWindow", "findWindow"}));
}

using ControlCharacters = ListingRun;

TEST_F(ControlCharacters, NamesAreRefusedBeforeAnythingIsSent) {
    // Carriage returns, other control characters, DEL and a caret followed by a letter (in either
    // case) are all refused, and so is a folder that holds a carriage return.
    for (const std::u16string& bad : std::vector<std::u16string>{u"door\rERASE\rALL\r", u"a\nb", u"tab\tname", u"\x1b", std::u16string(1, u'\0'), u"^CPASTECLIP", u"a^mb", u"del\x7f"}) {
        host.calls.clear();
        EXPECT_THROW(insertBlockByCommand(document, bad), HostError);
        EXPECT_THROW(insertBlockByClipboard(windows, application, document, bad), HostError);
        EXPECT_THROW(writeBlockFile(windows, document, bad, u"/out/"), HostError);
        EXPECT_THROW(writeBlockFile(windows, document, u"door", u"/out\r/"), HostError);
        HostLink l = link();
        EXPECT_THROW(makeBlockItemList(l, bad, 1), HostError);
        EXPECT_TRUE(host.calls.empty()) << host.calls.front();
    }
    // No application is ever obtained: makeBlockItemList checks the name before it connects.
    EXPECT_EQ(factoryCalls, 0);
    // A caret is allowed at the end of a name, before a digit, before another caret or before an
    // underscore, and so is non-ASCII text with spaces and parentheses.
    for (const char16_t* allowed : {u"ボルト M10 (2)", u"x^2", u"a^", u"^^", u"^_1"})
        EXPECT_FALSE(hasControlCharacter(allowed)) << utf16ToUtf8(allowed);
}

}  // namespace
}  // namespace velmora
