#include "tests/host/windows/com_stand_in.h"

namespace velmora::testing {

ComStandIn::ComStandIn(const ApplicationMaker& makeApplication, std::vector<std::string>* calls, bool registered)
    : ComFront(makeApplication, calls, registered) {}

ComStandIn::ComStandIn(FakeHost& host, bool registered)
    : ComStandIn(
          [&host](HWND window) {
              host.mainWindow = static_cast<WindowHandle>(reinterpret_cast<ULONG_PTR>(window));
              return std::make_unique<FakeApplication>(host);
          },
          &host.calls, registered) {}

}  // namespace velmora::testing
