// The simulated host as strict as the real one: its command line splits at
// spaces outside quotes, its LISP runs the shipped listing script on every
// kind of entity a block holds, in every encoding a host may write, and
// hostile data or a failing script never leaves a forged item or an open file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/block_item_list.h"
#include "host/host_api.h"
#include "host/sim/sim_host.h"
#include "platform/utf.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kScript = fs::path(VELMORA_SOURCE_DIR) / "Velmora.lsp";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A block "弁 A" with every kind of entity a real block holds, sub-entities
// and extended data included: 19 entities, 2 lines, 1 arc, 1 circle, 1
// polyline, 1 attribute definition.
std::string everyKindDxf() {
    std::ostringstream out;
    auto pair = [&](int code, const std::string& value) { out << code << "\n" << value << "\n"; };
    auto entity = [&](const char* kind, std::initializer_list<std::pair<int, std::string>> groups) {
        pair(0, kind);
        pair(8, "配管");
        for (const auto& [code, value] : groups) pair(code, value);
    };
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "LAYER");
    pair(2, "配管");
    pair(62, "3");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    pair(0, "BLOCK");
    pair(2, "弁 A");
    entity("LINE", {{62, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "10"}, {21, "5"}, {31, "0"}});
    entity("ARC", {{10, "1.5"}, {20, "2"}, {30, "0"}, {40, "3.25"}, {50, "0"}, {51, "90"}});
    entity("CIRCLE", {{10, "4"}, {20, "4"}, {30, "0"}, {40, "1"}});
    entity("LWPOLYLINE", {{90, "2"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"}});
    entity("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}});
    entity("VERTEX", {{10, "0"}, {20, "0"}, {30, "0"}});
    entity("VERTEX", {{10, "3"}, {20, "1"}, {30, "0"}});
    entity("SEQEND", {});
    entity("TEXT", {{10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, ") (0 . LINE) (10 -5000 0 0) (11 5000 0 0"}});
    entity("MTEXT", {{10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "a\\Pb"}});
    entity("ATTDEF", {{10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, ""}, {2, "TAG"}, {3, "prompt"}});
    entity("INSERT", {{66, "1"}, {2, "other"}, {10, "0"}, {20, "0"}, {30, "0"}});
    entity("ATTRIB", {{10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "(0 . CIRCLE)"}, {2, "TAG"}});
    entity("SEQEND", {});
    entity("HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}});
    entity("SPLINE", {{70, "8"}, {71, "3"}, {10, "0"}, {20, "0"}, {30, "0"}});
    entity("ELLIPSE", {{10, "0"}, {20, "0"}, {30, "0"}, {11, "2"}, {21, "0"}, {31, "0"}, {40, "0.5"}});
    entity("DIMENSION", {{2, "*D1"}, {10, "0"}, {20, "0"}, {30, "0"}, {1, "(40 . 1e300)"}});
    entity("LINE", {{10, "0"}, {20, "1"}, {30, "0"}, {11, "2"}, {21, "1"}, {31, "0"},
                    {1001, "APP"}, {1000, ") (0 . CIRCLE) (10 0 0 0) (40 . 1e300"}});
    pair(0, "ENDBLK");
    pair(0, "BLOCK");
    pair(2, "other");
    pair(0, "ENDBLK");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return out.str();
}

// The simulated host in this process, listing as the tool does.
struct ScriptHost {
    testsupport::TempDir dir;
    std::vector<json> log;
    std::unique_ptr<sim::SimHost> host;

    explicit ScriptHost(sim::SimHostOptions options = {}, sim::SimDrawing drawing = {}) {
        if (drawing.blocks.empty()) drawing = sim::parseDrawing(everyKindDxf(), (dir / "plan.dxf").string());
        host = std::make_unique<sim::SimHost>(std::move(drawing), options, [this](const json& e) { log.push_back(e); });
    }
    json call(const std::string& op, std::int64_t target, json args = json::array()) {
        json answer = json::parse(host->answer(makeRequest(HostRequest{1, op, target, std::move(args)})));
        if (!answer["ok"].get<bool>()) throw std::runtime_error(answer["error"].get<std::string>());
        return answer["value"];
    }
    void send(const std::string& text) {
        call("doc.sendCommand", sim::kDocumentObject, {text});
        while (host->step()) {
        }
    }
    std::vector<std::string> entries(const std::string& key) const {
        std::vector<std::string> found;
        for (const auto& e : log)
            if (e.contains(key)) found.push_back(e[key].get<std::string>());
        return found;
    }
    bool logged(const std::string& key, const std::string& text) const {
        for (const auto& e : entries(key))
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
    // One listing with `script` (its text), as the tool asks for it; USERI1 after it.
    int list(const std::string& block, const std::string& script) {
        fs::remove(dir / kBlockItemListName);
        std::string folder = (dir.path() / "").string();
        call("doc.setSystemVariable", sim::kDocumentObject, {"USERS1", folder});
        call("doc.setSystemVariable", sim::kDocumentObject, {"USERS2", block});
        call("doc.setSystemVariable", sim::kDocumentObject, {"USERI1", 0});
        std::ofstream(dir / "script dir.lsp", std::ios::binary) << script;
        send("^C^C");
        send("LSP\rL\r\"" + (dir / "script dir.lsp").string() + "\"\r");
        send("makeBlockItems\r");
        return call("doc.getSystemVariable", sim::kDocumentObject, {"USERI1"}).get<int>();
    }
    BlockItemCounts read(DrawingStore& store) const { return readBlockItemList(store, dir / kBlockItemListName); }
};

const std::string kShipped = readFile(kScript);

TEST(SimCommandLine, AnswersEndAtSpacesOutsideQuotes) {
    struct Case {
        std::string input;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {"LSP\rL\r\"/a b/c.lsp\"\r", {"LSP", "L", "/a b/c.lsp"}},
        {"-insert\rValve A\r", {"-insert", "Valve", "A"}},
        {"-insert\r\"弁 A\"\r", {"-insert", "弁 A"}},
        {"copybase\rL\r\r0,0,0\r", {"copybase", "L", "", "0,0,0"}},
        {"a b\nc", {"a", "b"}},  // "c" waits for its Enter
        {"^C^Cx y\r", {"x", "y"}},
    };
    for (const Case& c : cases) {
        ScriptHost h;
        h.send(c.input);
        EXPECT_EQ(h.entries("answer"), c.answers) << c.input;
    }
}

TEST(SimLisp, FormsEvaluateAsTheHostsDo) {
    struct Case {
        const char* form;
        const char* printed;  // or the error after "error: "
    };
    const Case cases[] = {
        {"(+ 1 2 3)", "6"},
        {"(/ 7 2)", "3"},
        {"(/ 7 2.0)", "3.5"},
        {"(+ 2147483647 1)", "-2147483648"},
        {"(strcat \"a\" \"b\\\\c\")", "\"ab\\\\c\""},
        {"(substr \"配管A\" 2 2)", "\"管A\""},
        {"(strlen \"配管\")", "2"},
        {"(rtos 1.5707963267948966 2 16)", "\"1.5707963267948966\""},
        {"(rtos 0.1 2 16)", "\"0.1\""},
        {"(rtos 2.0 2 16)", "\"2\""},
        {"(rtos (/ 1.0 3) 2 4)", "\"0.3333\""},
        {"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"},
        {"(cdr '(10 1.0 2.0))", "(1.0 2.0)"},
        {"(eq (type 1.5) 'REAL)", "T"},
        {"(eq \"a\" \"a\")", "nil"},
        {"(= \"a\" \"a\")", "T"},
        {"(= 'REAL 'REAL)", "error: bad argument type: numberp: REAL"},
        {"(member 2 '(1 2 3))", "(2 3)"},
        {"(progn (defun f (x / y) (setq y (* x 2)) y) (f 21))", "42"},
        {"(progn (setq y 5) (defun g (/ y) (setq y 1)) (g) y)", "5"},
        {"(cond ((= 1 2) 'a) ((= 1 1) 'b))", "B"},
        {"(progn (setq n 0) (while (< n 5) (setq n (1+ n))) n)", "5"},
        {"(progn (setq s 0) (foreach x '(1 2 3) (setq s (+ s x))) s)", "6"},
        {"(no-such-function 1)", "error: no function definition: NO-SUCH-FUNCTION"},
        {"(car 5)", "error: bad argument type: consp 5"},
        {"(/ 1 0)", "error: divide by zero"},
        {"(while T)", "error: Function cancelled: the script ran too long"},
        {"(progn (defun r (n) (r n)) (r 1))", "error: stack overflow: nested too deeply"},
        {"(progn (setq s \"x\") (repeat 24 (setq s (strcat s s))))", "error: string too long"},
        {"(setq x (1 2)", "error: malformed list on input"},
    };
    for (const Case& c : cases) {
        sim::lisp::Limits limits;
        limits.steps = 100000;
        sim::lisp::Machine machine(limits);
        std::string printed;
        machine.define("RESULT", [&](sim::lisp::Machine& m, sim::lisp::Args a) {
            printed = m.text(a[0], true);
            return a[0];
        });
        try {
            machine.load(std::string("(result ") + c.form + ")");
        } catch (const sim::lisp::Error& e) {
            printed = std::string("error: ") + e.what();
        }
        EXPECT_EQ(printed, c.printed) << c.form;
    }
}

// The shipped script on every kind of entity, in every encoding a host may
// write: the tool reads the counts and rows of the block; texts, attribute
// values and extended data that look like items stay out.
TEST(ListingScript, EveryKindInEveryEncodingReadsBack) {
    for (auto encoding : {sim::ScriptFileEncoding::Ansi, sim::ScriptFileEncoding::Utf8,
                          sim::ScriptFileEncoding::Utf8Bom, sim::ScriptFileEncoding::Utf16}) {
        sim::SimHostOptions options;
        options.itemListEncoding = encoding;
        ScriptHost h(options);
        ASSERT_EQ(h.list("弁 A", kShipped), 1) << static_cast<int>(encoding);
        DrawingStore store;
        const BlockItemCounts counts = h.read(store);
        EXPECT_EQ(counts.items, 19);
        EXPECT_EQ(counts.lines, 2);
        EXPECT_EQ(counts.arcs, 1);
        EXPECT_EQ(counts.circles, 1);
        EXPECT_EQ(counts.polylines, 1);
        EXPECT_EQ(counts.attributes, 1);
        ASSERT_EQ(store.modelLines.size(), 2u);
        EXPECT_EQ(store.names[store.modelLines[0].layer], u"配管");
        EXPECT_EQ(store.modelLines[0].color, 1);
        EXPECT_EQ(store.modelLines[0].ed.x, 10);
        EXPECT_EQ(store.modelLines[1].st.y, 1);
        ASSERT_EQ(store.modelArcs.size(), 1u);
        EXPECT_EQ(store.modelArcs[0].ed, 90);
        EXPECT_EQ(store.modelArcs[0].hankei, 3.25L);
        ASSERT_EQ(store.modelLwpVertices.size(), 2u);
        EXPECT_EQ(store.modelLwpVertices[0].code42, 0.5L);
        EXPECT_EQ(store.modelLwpVertices[1].code10.x, 1);
        EXPECT_EQ(store.modelLwps[0].code70, 1);
    }
}

// Layer names and kinds that hold list notation, line ends, NUL or bytes
// that are not UTF-8 are written so that they cannot split a line or an item.
TEST(ListingScript, HostileNamesNeverPoseAsItems) {
    sim::SimDrawing drawing = sim::parseDrawing(everyKindDxf(), "plan.dxf");
    sim::SimBlock& block = *drawing.findBlock("弁 A");
    const std::string forged = ") (0 . CIRCLE) (10 0 0 0) (40 . 1e300";
    const std::string names[] = {forged + forged, "a\r\n(0 . CIRCLE) (40 . 1e300)", std::string("x\0) (0 . ARC", 12),
                                 "\t(0 . LINE)\t", "\xFF\xFE) (0 . CIRCLE"};
    for (std::size_t i = 0; i < std::size(names); ++i) block.entities[i].set(8, names[i]);
    block.entities[2].groups[0].value = "CIRCLE) (0 . CIRCLE";  // a kind no host has
    ScriptHost h({}, drawing);
    ASSERT_EQ(h.list("弁 A", kShipped), 1);
    DrawingStore store;
    const BlockItemCounts counts = h.read(store);
    EXPECT_EQ(counts.items, 19);
    EXPECT_EQ(counts.circles, 0);
    EXPECT_EQ(counts.lines, 2);
    EXPECT_EQ(counts.arcs, 1);
    for (const auto& circle : store.modelCircles) EXPECT_LT(circle.hankei, 1e10L);
    EXPECT_EQ(store.names[store.modelLines[0].layer], utf8ToUtf16(")_(0 . CIRCLE)_(10 0 0 0)_(40 . 1e300)_(0 . CIRCLE)_(10 0 0 0)_(40 . 1e300"));
}

// A script that fails (cannot be read, calls what the host lacks, never
// ends, writes a line too long) fails the listing: the error is logged, the
// shipped script's handler closes the file and leaves USERI1 at 0, and the
// next listing works. The same holds where the host has no tblobjname.
TEST(ListingScript, FailingScriptsCloseTheirFileAndTheNextListingWorks) {
    const std::string write = "(write-line (velmora-line data) velmora-file)";
    auto variant = [&](const std::string& replacement) {
        std::string text = kShipped;
        text.replace(text.find(write), write.size(), replacement);
        return text;
    };
    struct Case {
        std::string script;
        std::string logged;
    };
    const Case cases[] = {
        {kShipped + "\n(defun c:makeBlockItems (", "LSP: error"},
        {variant(write + " (velmora-missing)"), "no function definition: VELMORA-MISSING"},
        {variant("(while T (setq data data))"), "ran too long"},
        {variant("(setq data \"x\") (repeat 24 (setq data (strcat data data))) (write-line data velmora-file)"),
         "string too long"},
    };
    sim::SimHostOptions options;
    options.scriptLimits.steps = 3'000'000;
    for (const Case& c : cases) {
        ScriptHost h(options);
        EXPECT_EQ(h.list("弁 A", c.script), 0);
        EXPECT_TRUE(h.logged("note", c.logged)) << c.logged;
        EXPECT_FALSE(h.logged("note", "1 files left open")) << c.logged;
        EXPECT_EQ(h.list("弁 A", kShipped), 1) << c.logged;
        DrawingStore store;
        EXPECT_EQ(h.read(store).items, 19) << c.logged;
    }
    ScriptHost h(options);
    EXPECT_EQ(h.list("弁 A", "(setq tblobjname nil)\n" + kShipped), 1);
    DrawingStore store;
    EXPECT_EQ(h.read(store).items, 19);
}

// The host runs the script it is given: one that skips circles lists none.
TEST(ListingScript, AnEditedScriptChangesTheListing) {
    std::string skipping = kShipped;
    const std::string write = "(write-line (velmora-line data) velmora-file)";
    skipping.replace(skipping.find(write), write.size(),
                     "(if (/= (cdr (assoc 0 data)) \"CIRCLE\") " + write + ")");
    ScriptHost h;
    ASSERT_EQ(h.list("弁 A", skipping), 1);
    DrawingStore store;
    const BlockItemCounts counts = h.read(store);
    EXPECT_EQ(counts.items, 18);
    EXPECT_EQ(counts.circles, 0);
}

// Without an error handler a failed script leaves its file open in the host,
// as a real host does, and every later listing fails until the host restarts.
TEST(ListingScript, AFileLeftOpenFailsLaterListings) {
    std::string broken = kShipped;
    const std::string handler = "*error* velmora-error\n";
    broken.erase(broken.find(handler), handler.size());
    const std::string write = "(write-line (velmora-line data) velmora-file)";
    broken.replace(broken.find(write), write.size(), "(velmora-missing)");
    ScriptHost h;
    EXPECT_EQ(h.list("弁 A", broken), 0);
    EXPECT_TRUE(h.logged("note", "1 files left open"));
    EXPECT_EQ(h.list("弁 A", kShipped), 0);
    EXPECT_TRUE(h.logged("console", "cannot write"));
}

// The host's edges: the flag before the file is complete, a host not ready
// after each command, a first window state of 2.
TEST(ListingScript, EarlyFlagLeavesHalfTheFileUntilTheNextCommand) {
    sim::SimHostOptions options;
    options.earlyFlag = true;
    ScriptHost h(options);
    ASSERT_EQ(h.list("弁 A", kShipped), 1);
    DrawingStore store;
    const int early = h.read(store).items;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 19);
    h.send("^C^C");
    EXPECT_EQ(h.read(store).items, 19);
}

TEST(SimHostEdges, NotReadyAfterEachCommandAndAMinimisedWindow) {
    sim::SimHostOptions options;
    options.notReadyAfterCommand = std::chrono::milliseconds(300);
    options.windowState = 2;
    ScriptHost h(options);
    EXPECT_EQ(h.call("app.getWindowState", sim::kApplicationObject), 2);
    h.send("^C^C");
    EXPECT_FALSE(h.host->ready());
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_TRUE(h.host->ready());
}

}  // namespace
}  // namespace velmora
