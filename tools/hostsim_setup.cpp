/*
 * Turns parsed command-line arguments into the hostsim settings and opens the call log.
 * hostsimSetup reads each option in turn and throws UsageError at the first bad one. It copies the
 * modal flag into both the setup and its host options. CallLog appends each JSON entry to the file
 * as one flushed line.
 */
#include "tools/hostsim_setup.h"

#include <cstdlib>
#include <stdexcept>

#include "host/host_api.h"
#include "platform/files.h"
#include "platform/locale_numbers.h"
#include "platform/utf.h"

namespace velmora::tool {

namespace {

// Reads an option as a whole number in 0..most, or returns fallback when the option is absent. The
// empty check matters because strtol on "" leaves end at the terminator and yields 0. A huge value
// such as 99999999999999999999 saturates at LONG_MAX and fails the most bound.
long number(const ParsedArgs& args, const std::string& name, long fallback, long most) {
    const auto text = args.option(name);
    if (!text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (text->empty() || *end != '\0' || value < 0 || value > most)
        throw UsageError(name + " takes a whole number from 0 to " + std::to_string(most));
    return value;
}

}  // namespace

HostsimSetup hostsimSetup(const ParsedArgs& args) {
    if (args.positional.size() > 1) throw UsageError("one drawing at most");
    HostsimSetup setup;
    setup.drawingFile =
        args.positional.empty() ? executableFolder() / "sample.dxf" : pathFromUtf8(args.positional[0]);
    setup.title = utf8ToUtf16(args.option("--title").value_or(utf16ToUtf8(kHostWindowTitle)));
    if (setup.title.empty() || hasControlCharacter(setup.title))
        throw UsageError("the title must be a plain line of text");
    const auto log = args.option("--log");
    setup.logFile = log ? pathFromUtf8(*log) : executableFolder() / "velmora-hostsim.log";
    setup.modal = args.flag("--modal");
    setup.host.modal = setup.modal;
    if (const auto name = args.option("--item-list-encoding")) {
        const auto encoding = sim::scriptFileEncodingNamed(*name);
        if (!encoding) throw UsageError("no item list encoding " + *name + " (ansi, utf8, utf8-bom, utf16)");
        setup.host.itemListEncoding = *encoding;
    }
    setup.host.notReadyAfterCommand = std::chrono::milliseconds(number(args, "--not-ready", 0, 600000));
    setup.host.windowState = static_cast<std::int32_t>(number(args, "--window-state", 1, 1000000));
    setup.host.answerDelay = std::chrono::milliseconds(number(args, "--answer-delay", 0, 600000));
    setup.host.earlyFlag = args.flag("--early-flag");
    setup.host.decimalSeparator = static_cast<char>(decimalSeparator());
    return setup;
}

CallLog::CallLog(const std::filesystem::path& file) : out_(file, std::ios::app | std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot open the log file " + utf8OfPath(file));
}

void CallLog::write(const nlohmann::json& entry) {
    // Indent -1 keeps each entry on one line. Invalid UTF-8 in strings is replaced rather than
    // thrown on, and the flush hands each line to the file before the next call.
    out_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

}  // namespace velmora::tool
