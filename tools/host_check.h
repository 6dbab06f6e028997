// velmora-tool host check: a report a user can send back, one fact a line,
// of the machine, the tool's folder, the host's windows, the connection and
// what the host answers to read-only calls. What only the platform can tell
// comes from the platform's half (host_check_windows.cpp, host_check_posix.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "host/host_link.h"
#include "host/host_objects.h"

namespace velmora::tool {

class CheckReport {
public:
    // "name: value".
    void fact(std::string_view name, std::string_view value);
    // A fact that keeps the tool from working with the host; counted.
    void problem(std::string_view name, std::string_view value);
    void line(std::string text) { lines_.push_back(std::move(text)); }
    int problems() const { return problems_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    int problems_ = 0;
};

std::string yesNo(bool value);

// Prints the report; with `listing`, one listing run of that block too (the
// only part that changes anything in the drawing). Exit 0 when every check
// passed, 4 when no host was reached, 1 otherwise.
int runHostCheck(HostLink& link, const std::optional<std::u16string>& listing);

// The platform, its display scaling, code page and the like, and the
// facts of the tool's folder that depend on the platform.
void platformFacts(CheckReport& report, const std::filesystem::path& toolFolder);
// Every top-level window titled like the host.
void hostWindowFacts(CheckReport& report, std::u16string_view title);
// How the host's application object is registered and found.
void activationFacts(CheckReport& report);
// The slots of the host's interfaces reached so far, checked.
void typeCheckFacts(CheckReport& report, InanoCADApplication& application);

}  // namespace velmora::tool
