// dxf_floor FILE: the floor of a DXF read. Maps the file, splits its lines,
// reads every group code and converts every real value with std::from_chars,
// and nothing more: no reader of the file can be faster than this.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isReal(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 1010 && code <= 1059);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dxf_floor FILE\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) return std::perror(argv[1]), 1;
    const auto size = static_cast<std::size_t>(status.st_size);
    const char* data = static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    if (data == MAP_FAILED) return std::perror("mmap"), 1;
    std::string_view rest(data, size), line;
    auto next = [&] {
        const char* end = static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
        const std::size_t length = end ? static_cast<std::size_t>(end - rest.data()) : rest.size();
        line = trimmed(rest.substr(0, length));
        rest.remove_prefix(end ? length + 1 : length);
    };
    long pairs = 0;
    double sum = 0;
    while (!rest.empty()) {
        next();
        int code = 0;
        std::from_chars(line.data(), line.data() + line.size(), code);
        next();
        if (isReal(code)) {
            double value = 0;
            std::from_chars(line.data(), line.data() + line.size(), value);
            sum += value;
        }
        ++pairs;
    }
    std::printf("%ld pairs, sum of reals %.6g\n", pairs, sum);
    return 0;
}
