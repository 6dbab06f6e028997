/*
 * Builds and prints the host check report. CheckReport collects lines and counts problems;
 * runHostCheck adds, in order, the platform facts, the decimal separator, the tool folder, the
 * host windows and activation, then hostFacts, which finds the host window, obtains the
 * application object and asks read-only questions. Once the object is obtained, each question goes
 * through ask, so an exception becomes a problem line and the later checks still run. Only with a
 * block name does listingFacts run the listing script and describe the item list it wrote. Nothing
 * is printed until the result line has been added.
 */
#include <chrono>
#include <cstdio>
#include <optional>

#include "host/block_item_list.h"
#include "host/host_api.h"
#include "host/listing_run.h"
#include "platform/files.h"
#include "platform/locale_numbers.h"
#include "platform/text_fields.h"
#include "platform/text_file.h"
#include "platform/utf.h"
#include "tools/host_check.h"
#include "tools/tool_commands.h"

namespace velmora::tool {

void CheckReport::fact(std::string_view name, std::string_view value) {
    lines_.push_back(std::string(name) + ": " + std::string(value));
}

// Prefixed with PROBLEM so it stands out; the count drives both the result line and the exit code
// of runHostCheck.
void CheckReport::problem(std::string_view name, std::string_view value) {
    lines_.push_back("PROBLEM " + std::string(name) + ": " + std::string(value));
    ++problems_;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

namespace {

namespace fs = std::filesystem;
// Both the wait for the listing lock and the listing run itself get this many seconds.
constexpr int kListingTimeoutSeconds = 60;
// Caps how many names names() quotes and how many item list lines are echoed.
constexpr std::size_t kNamesShown = 5;

// Quoted and with control characters escaped, so names from the drawing print as one visible line.
std::string shown(const std::u16string& text) { return "\"" + utf16ToUtf8(escapeControlCharacters(text)) + "\""; }

// Only an unwritable folder or a missing script counts as a problem; spaces in the path are
// reported as a plain fact.
void folderFacts(CheckReport& report, const fs::path& folder) {
    report.fact("tool folder", utf8OfPath(folder));
    if (canWriteIn(folder))
        report.fact("tool folder writable", "yes");
    else
        report.problem("tool folder writable", "no (settings, thumbnails and the item list cannot be kept)");
    report.fact("tool folder holds spaces", yesNo(utf8OfPath(folder).find(' ') != std::string::npos));
    if (const auto script = readWholeFile(folder / "Velmora.lsp"))
        report.fact("Velmora.lsp", "present, " + std::to_string(script->size()) + " bytes, fnv1a64 " + fingerprint(*script));
    else
        report.problem("Velmora.lsp", "not beside the executable (unpack the whole zip)");
}

// One read-only call: its answer, or its error as a problem.
template <class F>
void ask(CheckReport& report, const char* name, F call) {
    // Only std::exception is caught here; anything else thrown by the call propagates out of ask.
    try {
        report.fact(name, call());
    } catch (const std::exception& e) {
        report.problem(name, std::string("error: ") + e.what());
    }
}

std::string names(const std::vector<std::u16string>& all) {
    std::string text = std::to_string(all.size());
    // The count comes first, then up to kNamesShown quoted names: seven blocks A to G give 7;
    // first "A", "B", "C", "D", "E", and no blocks give just 0.
    for (std::size_t i = 0; i < all.size() && i < kNamesShown; ++i) text += (i ? ", " : "; first ") + shown(all[i]);
    return text;
}

std::vector<std::u16string> layerNames(HostDocument& document) {
    auto layers = document.layerCollection();
    std::vector<std::u16string> all;
    for (std::int32_t i = 0, n = layers->itemCount(); i < n; ++i)
        all.push_back(queryInterface<HostLayer>(layers->item(i))->layerName());
    return all;
}

// Says which alternative the value holds; every alternative besides empty, 32-bit integer and
// string is lumped together.
std::string valueKind(const HostValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return "empty";
    if (const auto* i = std::get_if<std::int32_t>(&value)) return "integer " + std::to_string(*i);
    if (const auto* s = std::get_if<std::u16string>(&value)) return "string " + shown(*s);
    return "another type";
}

void documentFacts(CheckReport& report, HostDocument& document) {
    ask(report, "blocks", [&] { return names(listHostBlocks(document)); });
    ask(report, "layers", [&] { return names(layerNames(document)); });
    ask(report, "drawing", [&] { return shown(document.documentFullName()); });
    // Each variable is asked on its own, so that one failed read does not hide the others.
    for (const char16_t* variable : {u"USERS1", u"USERS2", u"USERI1"})
        ask(report, utf16ToUtf8(variable).c_str(), [&] { return valueKind(document.getSystemVariable(variable)); });
}

void applicationFacts(CheckReport& report, InanoCADApplication& application, WindowHandle found) {
    ask(report, "window state", [&] { return std::to_string(application.getWindowState()); });
    // Not through ask, because a handle other than the window found by title must be a problem,
    // not a fact.
    try {
        const WindowHandle handle = application.getMainWindowHandle();
        const std::string text = std::to_string(handle) + (handle == found ? ", the window found" : "");
        if (handle == found)
            report.fact("main window handle", text);
        else
            report.problem("main window handle", text + ", not the window found (" + std::to_string(found) + ")");
    } catch (const std::exception& e) {
        report.problem("main window handle", std::string("error: ") + e.what());
    }
    ask(report, "ready", [&] { return yesNo(queryInterface<HostState>(application.getHostState())->isHostReady()); });
}

std::string encodingOf(std::string_view bytes) {
    // Byte order marks are tested first, then UTF-8 above 127 as holdsUtf8Beyond127 judges it;
    // only other high bytes fall to ANSI, and pure 7-bit text is ASCII.
    if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8 with a byte order mark";
    if (bytes.starts_with("\xFF\xFE")) return "UTF-16 little-endian";
    if (bytes.starts_with("\xFE\xFF")) return "UTF-16 big-endian";
    if (holdsUtf8Beyond127(bytes)) return "UTF-8";
    for (unsigned char c : bytes)
        if (c > 127) return "ANSI (code page 932)";
    return "ASCII";
}

std::string lineEndsOf(std::string_view bytes) {
    std::size_t crlf = 0, lf = 0, cr = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A CR followed by LF counts once and skips the LF; "a\r\nb\nc\r" gives 1 CR LF, 1 LF, 1
        // CR, and a CR at the very end counts as a lone CR.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++crlf, ++i;
        else if (bytes[i] == '\r') ++cr;
        else if (bytes[i] == '\n') ++lf;
    }
    return std::to_string(crlf) + " CR LF, " + std::to_string(lf) + " LF, " + std::to_string(cr) + " CR";
}

void listingFacts(CheckReport& report, HostLink& link, const std::u16string& name) {
    // Taken before the lock, so the reported time includes waiting for it.
    const auto start = std::chrono::steady_clock::now();
    // Held until listingFacts returns, over both the run and the reading of the item list.
    const ListingLock listing{std::chrono::seconds(kListingTimeoutSeconds)};
    const bool made = makeBlockItemList(link, name, kListingTimeoutSeconds);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const std::string took = std::to_string(ms.count()) + " ms";
    if (made)
        report.fact("listing run of " + shown(name), "completed in " + took);
    else
        report.problem("listing run of " + shown(name), "not completed (" + took + ")");
    // Read whether or not the run completed, so whatever file is there gets described.
    const fs::path file = link.programFolder / kBlockItemListName;
    const auto bytes = readWholeFile(file);
    if (!bytes) return report.problem("item list", "no file " + utf8OfPath(file));
    report.fact("item list", utf8OfPath(file) + ", " + std::to_string(bytes->size()) + " bytes");
    report.fact("item list encoding", encodingOf(*bytes));
    report.fact("item list line ends", lineEndsOf(*bytes));
    // Decoded as UTF-8 only when holdsUtf8Beyond127 accepts the bytes, otherwise as ANSI; the byte
    // order marks encodingOf reports do not change this choice.
    const TextEncoding encoding = holdsUtf8Beyond127(*bytes) ? TextEncoding::Utf8 : TextEncoding::Ansi;
    const std::vector<std::u16string> lines = decodeTextLines(*bytes, encoding);
    for (std::size_t i = 0; i < lines.size() && i < kNamesShown; ++i)
        report.fact("item list line " + std::to_string(i + 1), shown(lines[i]));
    DrawingStore store;
    const BlockItemCounts counts = readBlockItemBytes(store, *bytes);
    report.fact("item list counts", std::to_string(counts.items) + " items: " + std::to_string(counts.lines) +
                                        " lines, " + std::to_string(counts.arcs) + " arcs, " +
                                        std::to_string(counts.circles) + " circles, " +
                                        std::to_string(counts.polylines) + " polylines, " +
                                        std::to_string(counts.attributes) + " attributes");
}

// The connection and the read-only calls; false when no host was reached.
bool hostFacts(CheckReport& report, HostLink& link, const std::optional<std::u16string>& listing) {
    // Three steps end the connection with false: no window with the title, an exception from
    // obtainApplication, or no object returned.
    const std::optional<WindowHandle> window = link.windows.findTopLevelWindow(link.title);
    if (!window) {
        report.problem("host window", "no top-level window titled " + shown(link.title));
        return false;
    }
    // A disabled window is reported but does not stop the connection attempt.
    if (!link.windows.isWindowEnabled(*window)) report.problem("host window enabled", "no (a dialog is open in the host)");
    std::unique_ptr<InanoCADApplication> application;
    try {
        application = link.obtainApplication(*window);
    } catch (const std::exception& e) {
        report.problem("application object", std::string("error: ") + e.what());
        return false;
    }
    if (!application) {
        report.problem("application object", "not obtained (not registered as active, elevated, or refused)");
        return false;
    }
    report.fact("application object", "obtained");
    applicationFacts(report, *application, *window);
    // This catch covers currentDocument itself; failures inside documentFacts are already turned
    // into problems by ask.
    try {
        auto document = application->currentDocument();
        documentFacts(report, *document);
    } catch (const std::exception& e) {
        report.problem("document", std::string("error: ") + e.what());
    }
    // Runs even when the document could not be read.
    typeCheckFacts(report, *application);
    if (listing) listingFacts(report, link, *listing);
    return true;
}

}  // namespace

// The report is printed in one go at the end; the exit code then gives precedence to a failed
// flush, then to an unreached host, then to the problem count.
int runHostCheck(HostLink& link, const std::optional<std::u16string>& listing) {
    CheckReport report;
    report.line("velmora host check");
    platformFacts(report, executableFolder());
    report.fact("decimal separator", utf16ToUtf8(std::u16string(1, decimalSeparator())));
    folderFacts(report, executableFolder());
    hostWindowFacts(report, link.title);
    activationFacts(report);
    const bool reached = hostFacts(report, link, listing);
    report.line(report.problems() == 0 ? "result: every check passed"
                                       : "result: " + std::to_string(report.problems()) + " problem(s)");
    for (const std::string& line : report.lines()) std::printf("%s\n", line.c_str());
    if (std::fflush(stdout) != 0) return kExitFailure;
    if (!reached) return kExitNoHost;
    return report.problems() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace velmora::tool
