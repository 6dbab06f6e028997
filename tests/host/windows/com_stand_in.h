// A stand-in for the running host in the test's own process: the host's COM
// front over the scripted fakes (calls are recorded in the same words as on
// the fakes directly) or over the simulated host's core. The adapter reaches
// it from its call thread, marshalled through the type library that the test
// program holds and registers.
#pragma once

#include "host/com/com_front.h"
#include "tests/host/fake_host.h"

namespace velmora::testing {

using StandInFault = com::FrontFault;

class ComStandIn : public com::ComFront {
public:
    ComStandIn(const ApplicationMaker& makeApplication, std::vector<std::string>* calls, bool registered = true,
               const std::filesystem::path& library = {});
    // Over the scripted fakes of `host`, described by `library` (by default
    // the test program's first type library, the tool's own).
    explicit ComStandIn(FakeHost& host, bool registered = true, const std::filesystem::path& library = {});
};

}  // namespace velmora::testing
