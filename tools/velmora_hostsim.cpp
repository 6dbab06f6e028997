// velmora-hostsim: the simulated host CAD. Holds a drawing, registers its
// window under a title, answers the host link's calls on its socket and
// works through the command strings it is sent, logging every call.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/host_api.h"
#include "host/sim/sim_host.h"
#include "host/sim/sim_server.h"
#include "platform/locale_numbers.h"
#include "platform/utf.h"
#include "platform/window_functions.h"
#include "tools/hostsim_setup.h"
#include "tools/tool_args.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

// Set only by onSignal and handed to server.run; the "stopped" note is written once that call
// returns.
std::atomic<bool> g_stop{false};

// The handler does nothing but store to the atomic flag, so the stop is acted on by the serving
// loop and not inside the signal context.
void onSignal(int) { g_stop.store(true); }

int run(int argc, char** argv) {
    tool::ParsedArgs args =
        tool::parseArgs(std::vector<std::string>(argv + 1, argv + argc), tool::kHostsimValued, tool::kHostsimSwitches);
    if (args.flag("--help")) {
        std::fputs(tool::kHostsimUsage, stdout);
        return 0;
    }
    const tool::HostsimSetup setup = tool::hostsimSetup(args);
    tool::CallLog log(setup.logFile);
    sim::SimDrawing drawing = sim::loadDrawing(setup.drawingFile);

    // Zero-initialised, so sa_mask is empty and sa_flags is 0; SIGTERM, SIGINT and SIGHUP all end
    // serving the same way.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // With SIGPIPE ignored, writing to a socket whose peer has gone fails with an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    // Comes before the host because options.windowHandle takes the registration's handle.
    WindowRegistration registration(defaultWindowRegistry(), setup.title);
    sim::SimHostOptions options = setup.host;
    options.windowHandle = registration.handle();
    // Every entry the host produces goes to the call log; log is declared first, so it is
    // destroyed after host and the captured reference stays valid.
    sim::SimHost host(std::move(drawing), options, [&log](const nlohmann::json& entry) { log.write(entry); });
    host.onModalChange = [&registration](bool modal) { registration.setEnabled(!modal); };
    // Sets the starting state by the same rule as onModalChange: a modal host shows a disabled
    // window.
    registration.setEnabled(!options.modal);

    // The server exists on the socket path before registration.publish() makes the registration
    // known.
    sim::SimServer server(host, registration.socketPath());
    registration.publish();
    log.write({{"note", "serving " + host.drawing().fullName + " as \"" + utf16ToUtf8(setup.title) + "\""},
               {"socket", registration.socketPath().string()}});
    std::printf("velmora-hostsim: serving %s as \"%s\"; calls logged in %s\n", host.drawing().fullName.c_str(),
                utf16ToUtf8(setup.title).c_str(), setup.logFile.string().c_str());
    std::fflush(stdout);
    server.run(g_stop);
    log.write({{"note", "stopped"}});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::initDecimalSeparatorFromEnvironment();
    // A UsageError is caught first, so it exits with 2 and the usage text, while any other
    // std::exception exits with 1 and only its message.
    try {
        return run(argc, argv);
    } catch (const velmora::tool::UsageError& e) {
        std::fprintf(stderr, "velmora-hostsim: %s\n%s", e.what(), velmora::tool::kHostsimUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-hostsim: %s\n", e.what());
        return 1;
    }
}
