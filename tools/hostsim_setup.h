// What velmora-hostsim takes from its command line on every platform, and its
// call log.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/tool_args.h"

namespace velmora::tool {

inline constexpr const char* kHostsimUsage =
    "usage: velmora-hostsim [DRAWING.dxf] [--title TITLE] [--log FILE] [--modal]\n"
    "  the simulated host on a drawing (default: the bundled sample), until it is stopped;\n"
    "  every call and command it gets is logged to FILE (default: velmora-hostsim.log\n"
    "  beside the program)\n";

struct HostsimSetup {
    std::filesystem::path drawingFile;
    std::u16string title;
    std::filesystem::path logFile;
    bool modal = false;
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
