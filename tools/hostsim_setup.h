// What velmora-hostsim takes from its command line on every platform, and its
// call log.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/sim/sim_host.h"
#include "tools/tool_args.h"

namespace velmora::tool {

inline constexpr const char* kHostsimUsage =
    "usage: velmora-hostsim [DRAWING.dxf] [--title TITLE] [--log FILE] [--modal]\n"
    "                       [--item-list-encoding E] [further options below]\n"
    "  the simulated host on a drawing (default: the bundled sample), until it is stopped;\n"
    "  every call and command it gets is logged to FILE (default: velmora-hostsim.log\n"
    "  beside the program). Its command line ends an answer at CR, LF or a space outside\n"
    "  double quotes; LSP loads a script into its LISP, whose commands it then runs.\n"
    "  --item-list-encoding E  files a script writes: ansi (code page 932, the default),\n"
    "                          utf8, utf8-bom or utf16\n"
    "  --not-ready MS          not ready for MS milliseconds after each command string\n"
    "  --window-state N        the window state it reports until told otherwise (2: minimised)\n"
    "  --answer-delay MS       every call answered MS milliseconds late\n"
    "  --early-flag            a script's file is complete only up to its first half when\n"
    "                          the script closes it (and sets its flag); the rest follows\n"
    "                          with the next command string\n";

// The options of both builds' velmora-hostsim that take a value, and those that do not.
inline const std::set<std::string> kHostsimValued = {"--title",     "--log",          "--item-list-encoding",
                                                     "--not-ready", "--window-state", "--answer-delay"};
inline const std::set<std::string> kHostsimSwitches = {"--modal", "--help", "--early-flag"};

struct HostsimSetup {
    std::filesystem::path drawingFile;
    std::u16string title;
    std::filesystem::path logFile;
    bool modal = false;
    sim::SimHostOptions host;  // every option but the window's
};

// The setup from the parsed arguments (the drawing, --title, --log, --modal);
// UsageError for a bad one.
HostsimSetup hostsimSetup(const ParsedArgs& args);

// The call log, one JSON object a line, in a file of its own so that a
// terminal running the host beside the tool stays readable.
class CallLog {
public:
    explicit CallLog(const std::filesystem::path& file);
    void write(const nlohmann::json& entry);

private:
    std::ofstream out_;
};

}  // namespace velmora::tool
