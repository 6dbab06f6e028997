// The host's COM front over host objects of host_api.h: objects with the
// host's interfaces and slot layout (from the same IDL) that forward every
// call to the host objects behind them (the simulated host's client objects,
// or a test's scripted fakes). It registers its application object as the
// active object of the host's class and owns a top-level window with the
// host's title, as the running host does. velmora-hostsim.exe serves its
// drawing through it; the tests put it in their own process.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace velmora::com {

// Answers a well-behaved host never gives, and hosts that stop answering.
enum class FrontFault {
    None,
    NoDocument,            // currentDocument succeeds without an object
    StateWithoutInterface, // the state object does not answer to HostState
    ExplodeEmptyVariant,   // explodeReference gives VT_EMPTY
    ExplodeLowerBoundOne,  // ... an array with bounds 1 to n
    ExplodeTwoDimensions,  // ... a two-dimensional array
    ExplodeStrings,        // ... an array of strings
    VariableAsDouble,      // getSystemVariable gives a VT_R8
    ExplodeLate,           // explodeReference answers only after the caller's deadline
    HangOnCommand,         // sendCommand never returns
    ExitOnCommand,         // the process ends inside sendCommand
};

// What every object of the front shares.
struct FrontContext {
    std::vector<std::string>* calls = nullptr;  // where a malformed value is noted
    long live = 0;                              // front objects alive
    FrontFault fault = FrontFault::None;
    std::set<const void*> entities;             // the entity objects handed out
    std::set<const void*> selections;           // the selection objects handed out
    std::function<void(long)> released;         // told how many are left after a release
    Microsoft::WRL::ComPtr<ITypeLib> library;   // describes the objects; none: no IDispatch
};

class ComFront {
public:
    // The host objects behind the front, made once its window exists.
    using ApplicationMaker = std::function<std::unique_ptr<velmora::InanoCADApplication>(HWND window)>;

    // Registered as the active object, unless told otherwise, and with its
    // window titled `title`. Its objects describe themselves and answer
    // IDispatch calls from the type library in `library` (a .tlb, or a
    // module with the library's resource index after a backslash); by
    // default the running executable's first one.
    ComFront(const ApplicationMaker& makeApplication, std::vector<std::string>* calls, bool registered = true,
             const std::u16string& title = kHostWindowTitle, const std::filesystem::path& library = {});
    ~ComFront();
    ComFront(const ComFront&) = delete;
    ComFront& operator=(const ComFront&) = delete;

    HWND window() const { return window_; }
    // No longer the active object, its window closed: a host that has exited.
    void revoke();
    // The front's COM objects still alive (the application object counts).
    long liveObjects() const { return context_.live; }
    void setFault(FrontFault fault) { context_.fault = fault; }
    // Told how many objects are left each time the caller lets go of one.
    void onRelease(std::function<void(long)> released) { context_.released = std::move(released); }
    // The application object, as the active-object table hands it out.
    IUnknown* application() const { return application_; }

private:
    FrontContext context_;
    IUnknown* application_ = nullptr;
    DWORD registration_ = 0;
    HWND window_ = nullptr;
};

}  // namespace velmora::com
