// velmora-tool: the drawing module from the command line.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/locale_numbers.h"
#include "platform/console.h"
#include "tools/tool_args.h"
#include "tools/tool_commands.h"

namespace {

// Printed to stderr with exit code kExitUsage for a missing, unknown or badly used command, and to
// stdout for --help or -h.
constexpr const char* kUsage =
    "usage: velmora-tool COMMAND ...\n"
    "  preview FILE OUT.bmp|OUT.png [--format png|bmp] [--size WxH] [--decimal-separator C] [--time-limit S]\n"
    "  preview PATH... --out-dir DIR [--format png|bmp] [--jobs N] [--size WxH] [--decimal-separator C]\n"
    "          [--time-limit S]   a preview that takes longer than S seconds is given up (the cross)\n"
    "  thumbnail ITEMS OUT.bmp|OUT.png [--size WxH] [--decimal-separator C]\n"
    "  dump FILE [--normalized] [--decimal-separator C]\n"
    "  dump-items ITEMS [--normalized] [--decimal-separator C]\n"
    "  host blocks\n"
    "  host thumbnail NAME OUT.bmp [--size WxH]\n"
    "  host check [--listing NAME]   a report of the machine, the tool's folder and the\n"
    "                                host's answers to send back; --listing runs the\n"
    "                                listing script for block NAME too\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::tool;
    velmora::initDecimalSeparatorFromEnvironment();
    velmora::useBinaryStandardOutput();  // JSON and texts byte for byte as on every platform
    const std::vector<std::string> arguments = velmora::commandLineArguments(argc, argv);
    // Without a command there is nothing to dispatch, so the usage is shown and the exit code is
    // kExitUsage.
    if (arguments.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string& command = arguments[0];
    // Only the words after the command reach the chosen run function; each of them returns the
    // process's exit code directly.
    Args args(arguments.begin() + 1, arguments.end());
    try {
        if (command == "preview") return runPreview(args);
        if (command == "thumbnail") return runThumbnail(args);
        if (command == "dump") return runDump(args);
        if (command == "dump-items") return runDumpItems(args);
        if (command == "host") return runHost(args);
        // --help and -h are recognised only in the command position, after every real command name
        // has been tried.
        if (command == "--help" || command == "-h") {
            std::fputs(kUsage, stdout);
            return kExitSuccess;
        }
        std::fprintf(stderr, "velmora-tool: unknown command %s\n%s", command.c_str(), kUsage);
        return kExitUsage;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmora-tool: %s\n%s", e.what(), kUsage);
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        std::fputs("velmora-tool: out of memory\n", stderr);
        return kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-tool: %s\n", e.what());
        return kExitFailure;
    }
}
