#include "tests/host/windows/com_stand_in.h"

namespace velmora::testing {

ComStandIn::ComStandIn(FakeHost& host, bool registered)
    : ComFront(
          [&host](HWND window) {
              host.mainWindow = static_cast<WindowHandle>(reinterpret_cast<ULONG_PTR>(window));
              return std::make_unique<FakeApplication>(host);
          },
          &host.calls, registered) {}

}  // namespace velmora::testing
