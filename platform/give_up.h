// The time a long piece of work is given up at: a preview that the file
// manager or a batch waits for only so long. The work looks at it between
// its steps and ends with GivenUp, so nothing of it outlives the wait.
#pragma once

#include <chrono>
#include <stdexcept>

namespace velmora {

class GivenUp : public std::runtime_error {
public:
    GivenUp() : std::runtime_error("given up: it took longer than its time limit") {}
};

struct GiveUpAt {
    using Clock = std::chrono::steady_clock;
    Clock::time_point when = Clock::time_point::max();

    static GiveUpAt after(Clock::duration limit) { return {Clock::now() + limit}; }
    bool never() const { return when == Clock::time_point::max(); }
    void check() const {
        if (!never() && Clock::now() >= when) throw GivenUp();
    }
};

}  // namespace velmora
