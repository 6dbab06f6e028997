#include "tests/host/windows/com_stand_in.h"

#include "platform/files.h"

namespace velmora::testing {
namespace {

const ComStandIn::ApplicationMaker& withTypeLibrary(const ComStandIn::ApplicationMaker& makeApplication) {
    static const bool registered = com::registerTypeLibrary(executableFile());
    if (!registered) throw std::runtime_error("the test program's type library could not be registered");
    return makeApplication;
}

}  // namespace

ComStandIn::ComStandIn(const ApplicationMaker& makeApplication, std::vector<std::string>* calls, bool registered)
    : ComFront(withTypeLibrary(makeApplication), calls, registered) {}

ComStandIn::ComStandIn(FakeHost& host, bool registered)
    : ComStandIn(
          [&host](HWND window) {
              host.mainWindow = static_cast<WindowHandle>(reinterpret_cast<ULONG_PTR>(window));
              return std::make_unique<FakeApplication>(host);
          },
          &host.calls, registered) {}

}  // namespace velmora::testing
