// A stand-in for the running host in the test's own process: the host's COM
// front over the scripted fakes, so that calls are recorded in the same words
// as on the fakes directly.
#pragma once

#include "host/com/com_front.h"
#include "tests/host/fake_host.h"

namespace velmora::testing {

using StandInFault = com::FrontFault;

class ComStandIn : public com::ComFront {
public:
    using ComFront::ComFront;
    // Over the scripted fakes of `host`.
    explicit ComStandIn(FakeHost& host, bool registered = true);
};

}  // namespace velmora::testing
