// The platform's half of host check on Linux: the simulated host's window
// registry stands in for the desktop's windows, and there is no type library.
#include <sys/utsname.h>

#include <cstdlib>

#include "platform/window_functions.h"
#include "platform/utf.h"
#include "tools/host_check.h"

namespace velmora::tool {

// The tool folder is not examined here; on Linux the facts are only the build, the kernel and
// LANG.
void platformFacts(CheckReport& report, const std::filesystem::path&) {
    utsname system{};
    // uname fills sysname, release and machine; when it fails, the system is reported as unknown.
    const std::string kernel = ::uname(&system) == 0 ? std::string(system.sysname) + " " + system.release + " " +
                                                            system.machine
                                                      : "unknown";
    report.fact("build", "velmora-tool for Linux (the simulated host over its socket)");
    report.fact("system", kernel);
    const char* language = std::getenv("LANG");
    report.fact("LANG", language ? language : "(not set)");
    // A fixed fact: the code page is stated, not read from the system.
    report.fact("ANSI code page", "932 (files without a byte order mark that are not UTF-8)");
}

void hostWindowFacts(CheckReport& report, std::u16string_view title) {
    report.fact("host windows", "the simulated host's registry " + utf8OfPath(defaultWindowRegistry()) +
                                    ", title " + utf16ToUtf8(std::u16string(title)));
}

void activationFacts(CheckReport& report) {
    report.fact("activation", "by the window's registration (no type library on this platform)");
}

// Always a fact and never a problem, so the type check adds nothing to the problem count on Linux.
void typeCheckFacts(CheckReport& report, InanoCADApplication&) {
    report.fact("type check", "not applicable: the simulated host's client calls it by name");
}

}  // namespace velmora::tool
