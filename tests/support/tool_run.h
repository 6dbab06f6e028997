// velmora-tool run as a user runs it, from the tests: its exit code, its
// standard output and its error output.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace velmora::testsupport {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline ToolRun runTool(const std::vector<std::string>& args) {
    testsupport::TempDir scratch;
    // The C locale: the default decimal separator is then the point.
    std::string command = "LC_ALL=C " + quote(std::string(VELMORA_BIN_DIR) + "/velmora-tool");
    for (const std::string& a : args) command += " " + quote(a);
    command += " 2>" + quote((scratch / "stderr").string());
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 65536> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.out.append(buffer.data(), n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::FILE* err = std::fopen((scratch / "stderr").c_str(), "rb");
    if (err) {
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), err)) > 0;)
            run.err.append(buffer.data(), n);
        std::fclose(err);
    }
    return run;
}

}  // namespace velmora::testsupport
