// velmora-tool host blocks / host thumbnail against a started velmora-hostsim
// registered as "nanoCAD 5" in a private runtime directory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/hostsim_process.h"
#include "platform/utf.h"
#include "render/bmp_file.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exit = -1;
    std::string out;
};

// The tool's standard output, with its error output too when `errors` is set.
ToolRun runTool(const fs::path& runtimeDir, const std::string& args, bool errors = false) {
    std::string command = "XDG_RUNTIME_DIR='" + runtimeDir.string() + "' '" +
                          (fs::path(VELMORA_BIN_DIR) / "velmora-tool").string() + "' " + args +
                          (errors ? " 2>&1" : " 2>/dev/null");
    ToolRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, n);
    int status = ::pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

HostSimOptions sampleHost() {
    HostSimOptions options;
    options.drawing = fs::path(VELMORA_SOURCE_DIR) / "samples" / "sample.dxf";
    options.title = kHostWindowTitle;
    return options;
}

TEST(HostTool, BlocksAndThumbnailOfTheSample) {
    HostSimProcess host(sampleHost());
    ToolRun blocks = runTool(host.runtimeDir(), "host blocks");
    EXPECT_EQ(blocks.exit, 0);
    EXPECT_EQ(blocks.out.substr(0, 27), "door\nwindow_w900\nボルト\n");
    EXPECT_EQ(std::count(blocks.out.begin(), blocks.out.end(), '\n'), 22);

    fs::path bmp = host.runtimeDir() / "door.bmp";
    ToolRun thumbnail = runTool(host.runtimeDir(), "host thumbnail door '" + bmp.string() + "' --size 60x50");
    EXPECT_EQ(thumbnail.exit, 0);
    // The swing arc is on the layer that is off: it is not drawn, as in the window.
    EXPECT_EQ(thumbnail.out, "40.00 x 900.00\n属性 = 0 / 4\n");
    Canvas image = loadBmpFile(bmp);
    EXPECT_EQ(image.width(), 60);
    EXPECT_EQ(image.height(), 50);

    // A block with nothing to draw, and a name the drawing has no block of: told apart.
    const ToolRun empty = runTool(host.runtimeDir(), "host thumbnail empty-block '" + bmp.string() + "'", true);
    EXPECT_EQ(empty.exit, 3);
    EXPECT_NE(empty.out.find("holds no items"), std::string::npos) << empty.out;
    const ToolRun missing = runTool(host.runtimeDir(), "host thumbnail nosuch '" + bmp.string() + "'", true);
    EXPECT_EQ(missing.exit, 3);
    EXPECT_NE(missing.out.find("the drawing has no block named \"nosuch\""), std::string::npos) << missing.out;
    EXPECT_EQ(runTool(host.runtimeDir(), "host thumbnail").exit, 2);
    // The report a user sends back: every check passes against the sample.
    const ToolRun check = runTool(host.runtimeDir(), "host check --listing 'Valve A'");
    EXPECT_EQ(check.exit, 0) << check.out;
    for (const char* line : {"blocks: 22; first \"door\"", "item list counts: 7 items", "result: every check passed"})
        EXPECT_NE(check.out.find(line), std::string::npos) << line;
    EXPECT_EQ(runTool(host.runtimeDir(), "host check --size 1x1").exit, 2);
    host.stop();
    EXPECT_EQ(runTool(host.runtimeDir(), "host check").exit, 4);
    EXPECT_EQ(runTool(host.runtimeDir(), "host blocks").exit, 4);
    EXPECT_EQ(runTool(host.runtimeDir(), "host thumbnail door '" + bmp.string() + "'").exit, 4);
}

// Two tools making thumbnails at once through one host, from one folder: the
// listings take turns, so each thumbnail is its own block's.
TEST(HostTool, TwoToolsAtOnceEachGetTheirOwnBlock) {
    HostSimProcess host(sampleHost());
    const fs::path dir = host.runtimeDir();
    const char* names[] = {"gear", "hex-nut"};
    auto make = [&](const char* name, const std::string& suffix) {
        const fs::path bmp = dir / (std::string(name) + suffix + ".bmp");
        EXPECT_EQ(runTool(dir, std::string("host thumbnail ") + name + " '" + bmp.string() + "'").exit, 0) << name;
        return fileBytes(bmp);
    };
    const std::string alone[] = {make(names[0], "-alone"), make(names[1], "-alone")};
    ASSERT_NE(alone[0], alone[1]);
    for (int round = 0; round < 4; ++round) {
        std::string together[2];
        std::thread other([&] { together[1] = make(names[1], "-" + std::to_string(round)); });
        together[0] = make(names[0], "-" + std::to_string(round));
        other.join();
        EXPECT_EQ(together[0], alone[0]) << "round " << round;
        EXPECT_EQ(together[1], alone[1]) << "round " << round;
    }
}

// velmora-hostsim.exe under Wine, in the background, until the object goes.
class WineHost {
public:
    WineHost(const fs::path& exe, const fs::path& drawing, const fs::path& log, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"wine", exe.string(), drawing.string(), "--log", log.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("WINEDEBUG", "-all", 1);
            ::execvp("wine", argv.data());
            ::_exit(127);
        }
    }
    ~WineHost() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    WineHost(const WineHost&) = delete;
    WineHost& operator=(const WineHost&) = delete;

private:
    pid_t pid_ = -1;
};


// The Windows tool's output (and its error output when `errors` is set).
ToolRun runWindowsTool(const fs::path& tool, const std::string& args, bool errors = false) {
    ToolRun run;
    const std::string command = "LC_ALL=C.UTF-8 WINEDEBUG=-all wine '" + tool.string() + "' " + args;
    std::FILE* pipe = ::popen((command + (errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.out.append(chunk, n);
    const int status = ::pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `host blocks` once the Windows host has started (no host: exit 4).
ToolRun blocksOnceStarted(const fs::path& tool) {
    ToolRun blocks;
    for (int attempt = 0; attempt < 60 && (blocks = runWindowsTool(tool, "host blocks")).exit == 4; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return blocks;
}

// velmora-tool.exe against velmora-hostsim.exe, each in its own process under
// Wine, gives the names, texts and BMP bytes this build's tool gives against
// this build's simulated host. run-tests names the Windows tool in
// VELMORA_WINDOWS_TOOL; without it the test is skipped.
TEST(HostTool, WindowsToolAndHostGiveTheSameResults) {
    const char* exe = std::getenv("VELMORA_WINDOWS_TOOL");
    if (!exe || !fs::exists(exe)) GTEST_SKIP() << "no Windows build named in VELMORA_WINDOWS_TOOL";
    const fs::path windowsTool(exe);
    const fs::path drawing = fs::path(VELMORA_SOURCE_DIR) / "samples" / "sample.dxf";
    HostSimProcess host(sampleHost());
    WineHost windowsHost(windowsTool.parent_path() / "velmora-hostsim.exe", drawing, host.runtimeDir() / "wine.log");
    auto windowsRun = [&](const std::string& args) { return runWindowsTool(windowsTool, args); };
    const ToolRun blocks = blocksOnceStarted(windowsTool);
    EXPECT_EQ(blocks.exit, 0);
    EXPECT_EQ(blocks.out, runTool(host.runtimeDir(), "host blocks").out);
    // The report: every slot the tool calls checked against the host's type
    // information, one line each, and every check passed.
    const ToolRun check = windowsRun("host check");
    EXPECT_EQ(check.exit, 0) << check.out;
    std::size_t slots = 0;
    for (std::size_t at = 0; (at = check.out.find("\ntype check: ", at)) != std::string::npos; ++at) ++slots;
    EXPECT_EQ(slots, 23u) << check.out;
    for (const char* name : {"door", "ボルト", "gear", "注記", "hex-nut", "dining-set", "empty-block"}) {
        SCOPED_TRACE(name);
        const fs::path here = host.runtimeDir() / "l.bmp", there = host.runtimeDir() / "w.bmp";
        fs::remove(here);
        fs::remove(there);
        const ToolRun l = runTool(host.runtimeDir(), std::string("host thumbnail '") + name + "' '" + here.string() + "'");
        const ToolRun w = windowsRun(std::string("host thumbnail '") + name + "' '" + there.string() + "'");
        EXPECT_EQ(w.exit, l.exit);
        EXPECT_EQ(w.out, l.out);
        EXPECT_EQ(fileBytes(there), fileBytes(here));
    }
}

// velmora-tool.exe beside a Windows host that hangs, exits or stays busy in
// a command: the thumbnail ends with the host's failure, within the deadline.
TEST(HostTool, WindowsToolEndsWhenTheHostStopsAnswering) {
    const char* exe = std::getenv("VELMORA_WINDOWS_TOOL");
    if (!exe || !fs::exists(exe)) GTEST_SKIP() << "no Windows build named in VELMORA_WINDOWS_TOOL";
    const fs::path windowsTool(exe);
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        // A command may take up to 120 s; reads and polls 10 s.
        {{"--fault", "hang-on-command"}, "velmora-tool: the host did not answer within 120 s"},
        {{"--fault", "exit-on-command"}, "velmora-tool: the host's sendCommand failed"},
        {{"--busy", "30000"}, "velmora-tool: the host's getSystemVariable failed (0x80010001)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[1]);
        const fs::path folder = fs::temp_directory_path() / ("velmora-wine-host-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        {
            WineHost host(windowsTool.parent_path() / "velmora-hostsim.exe",
                          fs::path(VELMORA_SOURCE_DIR) / "samples" / "sample.dxf", folder / "host.log", c.options);
            ASSERT_EQ(blocksOnceStarted(windowsTool).exit, 0);
            const ToolRun thumbnail =
                runWindowsTool(windowsTool, "host thumbnail door '" + (folder / "door.bmp").string() + "'", true);
            EXPECT_EQ(thumbnail.exit, 1);
            EXPECT_EQ(thumbnail.out.substr(0, c.message.size()), c.message) << thumbnail.out;
            EXPECT_FALSE(fs::exists(folder / "door.bmp"));
        }
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace velmora
