#include "tests/host/windows/com_stand_in.h"

namespace velmora::testing {

ComStandIn::ComStandIn(const ApplicationMaker& makeApplication, std::vector<std::string>* calls, bool registered,
                       const std::filesystem::path& library)
    : ComFront(makeApplication, calls, registered, kHostWindowTitle, library) {}

ComStandIn::ComStandIn(FakeHost& host, bool registered, const std::filesystem::path& library)
    : ComStandIn(
          [&host](HWND window) {
              // Each fake application is made after the front's window becomes the fake host's
              // main window, converted through an integer.
              host.mainWindow = static_cast<WindowHandle>(reinterpret_cast<ULONG_PTR>(window));
              return std::make_unique<FakeApplication>(host);
          },
          &host.calls, registered, library) {}

}  // namespace velmora::testing
