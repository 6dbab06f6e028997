// The executions a second of a fuzz target, without the fuzzer: each file
// given is run through the target's entry again and again for a second, and
// the rate over all of them is printed (the fuzzer's own rate is this less
// its mutation and coverage work).
//   fuzz_rate_TARGET FILE...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (inputs.empty()) {
        std::fputs("usage: fuzz_rate_TARGET FILE...\n", stderr);
        return 2;
    }
    long runs = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(2))
        for (const std::string& input : inputs) {
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            ++runs;
        }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.0f executions a second over %zu inputs\n", runs / seconds, inputs.size());
    return 0;
}
