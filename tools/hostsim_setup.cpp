#include "tools/hostsim_setup.h"

#include <stdexcept>

#include "host/host_api.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace velmora::tool {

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
    return setup;
}

CallLog::CallLog(const std::filesystem::path& file) : out_(file, std::ios::app | std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot open the log file " + utf8OfPath(file));
}

void CallLog::write(const nlohmann::json& entry) {
    out_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

}  // namespace velmora::tool
