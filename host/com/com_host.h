// The host CAD reached through its COM automation objects: the classes of
// host_api.h over the host's objects, each interface checked against its
// type information first and called through IDispatch::Invoke.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/host_api.h"

struct IUnknown;

namespace velmora::com {

// Initialises COM on the calling thread as a single-threaded apartment, once
// per thread; undone when the thread ends.
void ensureApartment();

// How long a call to the host may take before the action ends with
// HostError (the window never waits longer for a host that hangs).
struct HostCallDeadlines {
    std::chrono::milliseconds reads{10'000};  // reads and polls
    std::chrono::milliseconds acts{120'000};  // calls that change the drawing or run commands
};

// The application object of the running host: the object registered as
// active for the host's class identifier, asked for InanoCADApplication.
// nullptr when there is none or it does not answer to that interface.
std::unique_ptr<InanoCADApplication> activeHostApplication(WindowHandle window);
std::unique_ptr<InanoCADApplication> activeHostApplicationWith(WindowHandle window, HostCallDeadlines deadlines);

// The adapter over an object that answers to InanoCADApplication; nullptr
// when `object` does not.
std::unique_ptr<InanoCADApplication> hostApplication(IUnknown* object, HostCallDeadlines deadlines = {});

// One line per slot of every host interface `application` has reached so
// far and checked against what the tool expects there (empty for an
// application that is not the COM adapter's).
std::vector<std::string> checkedSlotLines(InanoCADApplication& application);

}  // namespace velmora::com
