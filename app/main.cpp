// Program entry of the tool: the application, its dark look, the one window
// and the message loop.
#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>
#include <string_view>

#include "app/Unit73.h"
#include "app/tool_folders.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/locale_numbers.h"
#include "ui/application.h"
#include "ui/hand_over.h"

namespace {

// Answered before the toolkit starts: it needs no display.
bool askedForHelp(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (askedForHelp(argc, argv)) {
        std::fputs("usage: velmora\n"
                   "  the window beside a running nanoCAD 5: the drawing's blocks with their thumbnails,\n"
                   "  insertion and WBLOCK, and the written blocks. It takes no arguments; its settings,\n"
                   "  thumbnails and files lie beside the executable, with Velmora.lsp.\n",
                   stdout);
        return 0;
    }
    velmora::TApplication application(argc, argv);
    velmora::initDecimalSeparatorFromEnvironment();
    velmora::FormEnvironment environment;
    environment.folders.executable = velmora::executableFile();
    // One window per tool folder (two would share its files and the host's
    // listing): a second start brings the first window forward and ends.
    const std::string key = velmora::windowKey(environment.folders);
    std::optional<velmora::FileLock> claim;
    try {
        claim.emplace(velmora::userLockFile(key + ".lock"), std::chrono::milliseconds(0));
    } catch (const velmora::FileLockBusy&) {
        for (int attempt = 0; attempt < 10 && !velmora::askWindowForward(key); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first window may still be opening
        return 0;
    } catch (const std::system_error&) {
        // No lock file can be made: the window opens as before.
    }
    const bool themed = application.applyDarkTheme();  // before the window: its controls take the look
    velmora::TForm73 form(std::move(environment));
    const velmora::WindowHandOver handOver(form, key);
    if (!themed)
        velmora::MessageBoxDialogs(form).showError(u"The visual theme \"Windows10 Dark\" cannot be applied.");
    form.show();
    form.checkToolFolder();
    return velmora::runMessageLoop();
}
