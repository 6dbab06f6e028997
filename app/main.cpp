// Program entry of the tool: the application, its dark look, the one window
// and the message loop.
#include <cstdio>
#include <string_view>

#include "app/Unit73.h"
#include "platform/files.h"
#include "platform/locale_numbers.h"
#include "ui/application.h"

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
    const bool themed = application.applyDarkTheme();  // before the window: its controls take the look
    velmora::FormEnvironment environment;
    environment.folders.executable = velmora::executableFile();
    velmora::TForm73 form(std::move(environment));
    if (!themed)
        velmora::MessageBoxDialogs(form).showError(u"The visual theme \"Windows10 Dark\" cannot be applied.");
    form.show();
    form.checkToolFolder();
    return velmora::runMessageLoop();
}
