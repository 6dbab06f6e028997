// The group pairs of a DXF file, a block of whole lines at a time: lines
// split and trimmed, each code line's number parsed and each value that
// reads as a number converted. For a large file this runs a block ahead of
// the caller on a second thread, so the caller's thread only fills the store.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dxf/group_value.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace velmora {

// The number of a code line that is none.
inline constexpr int kNotACode = -999;

// A code line's number: decimal digits, or any integer the platform reads.
// Inline for the common case of a few digits, as every other line is a code.
int codeNumberOtherwise(std::string_view code);
inline int codeNumber(std::string_view code) {
    if (code.empty() || code.size() > 4) return codeNumberOtherwise(code);
    int value = 0;
    for (char c : code) {
        if (c < '0' || c > '9') return codeNumberOtherwise(code);
        value = value * 10 + (c - '0');
    }
    return value;
}

// 32 bytes: a batch's pairs are written on one core and read on the other,
// so their size is most of what a block costs to hand over.
struct GroupPair {
    static constexpr std::uint32_t kCarried = UINT32_MAX;  // the code line ended the block before
    int code;
    std::uint32_t codeAt, codeSize;    // in the batch's text, unless kCarried
    std::uint32_t valueAt, valueSize;  // in the batch's text

    GroupPair() = default;  // uninitialised, so room for pairs costs nothing until written
    GroupPair(int code, std::uint32_t codeAt, std::uint32_t codeSize, std::uint32_t valueAt, std::uint32_t valueSize,
              const ConvertedReal& real)
        : code(code), codeAt(codeAt), codeSize(codeSize), valueAt(valueAt), valueSize(valueSize) {
        setReal(real);
    }

    ConvertedReal real() const;
    void setReal(const ConvertedReal& real) {
        realState_ = static_cast<std::uint8_t>((real.known ? 1 : 0) | (real.valid ? 2 : 0));
        std::memcpy(realBytes_.data(), &real.value, kRealBytes);
    }

private:
    // An x87 extended real keeps its value in 10 of its 16 bytes.
    static constexpr std::size_t kRealBytes = std::numeric_limits<Extended>::digits == 64 ? 10 : sizeof(Extended);
    std::uint8_t realState_;  // bit 0 known, bit 1 valid
    std::array<unsigned char, kRealBytes> realBytes_;
};
static_assert(sizeof(GroupPair) <= 32 && std::is_trivially_default_constructible_v<GroupPair>);

// The pairs of a batch. Room for the most pairs a block can hold is made
// before it is split, so an append checks nothing; room never written costs
// no memory.
class PairList {
public:
    // Room for `pairs` pairs in an empty list.
    void makeRoom(std::size_t pairs) {
        if (pairs <= capacity_) return;
        items_ = std::make_unique_for_overwrite<GroupPair[]>(pairs);
        capacity_ = pairs;
    }
    GroupPair& append() { return items_[count_++]; }
    void clear() { count_ = 0; }

    std::size_t size() const { return count_; }
    const GroupPair* begin() const { return items_.get(); }
    const GroupPair* end() const { return items_.get() + count_; }

private:
    std::unique_ptr<GroupPair[]> items_;
    std::size_t count_ = 0, capacity_ = 0;
};

struct PairBatch {
    bool ascii = true;
    std::string bytes;           // the block, when it is pure ASCII
    std::u16string text;         // the block decoded, otherwise
    std::u16string carriedCode;  // the text of a kCarried code line
    PairList pairs;

    void clear();
    std::u16string codeText(const GroupPair& p) const;
    // The value as the group tables take it.
    GroupValue value(const GroupPair& p, std::u16string& scratch, NameTable* names) const;
};

// Calls consume(batch) for the pairs of each block of the file, in file
// order; a code line without its value line at the end pairs with an empty
// value. With readAhead the blocks are split on a second thread; an
// exception from consume stops it and propagates.
FileReadFailure forEachPairBatch(ReadableFile& file, TextEncoding encoding, bool readAhead,
                                 const std::function<void(const PairBatch&)>& consume);

}  // namespace velmora
