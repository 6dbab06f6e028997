// The pairs of a file split on a second thread are the pairs split inline,
// whatever the blocks they straddle; a reader that stops stops the splitter.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "dxf/group_pairs.h"
#include "platform/errors.h"
#include "platform/locale_numbers.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

// A pair as the reader takes it: code, code line, value line, and the value
// as a real when it is one.
using Seen = std::tuple<int, std::u16string, std::u16string, bool, long double>;

Seen taken(const PairBatch& batch, const GroupPair& p, std::u16string& scratch) {
    const GroupValue v = batch.value(p, scratch, nullptr);
    Seen pair(p.code, batch.codeText(p), std::u16string(v.text()), false, 0);
    try {
        std::get<4>(pair) = v.toExtended();
        std::get<3>(pair) = true;
    } catch (const ConvertError&) {
    }
    return pair;
}

std::vector<Seen> pairsOf(const std::filesystem::path& file, bool readAhead, TextEncoding encoding) {
    std::vector<Seen> seen;
    std::u16string scratch;
    ReadableFile readable(file);
    EXPECT_EQ(forEachPairBatch(readable, encoding, readAhead,
                               [&](const PairBatch& batch) {
                                   for (const GroupPair& p : batch.pairs) seen.push_back(taken(batch, p, scratch));
                               }),
              FileReadFailure::None);
    return seen;
}

// About 3 MB: blocks of plain ASCII and blocks with UTF-8 texts, lines of
// every length across the block ends, blanks to trim, CR LF and LF, codes
// that are no numbers, and a last code line without its value.
std::string mixedFile() {
    std::string text;
    for (int i = 0; text.size() < 3'000'000; ++i) {
        const char* end = i % 7 ? "\r\n" : "\n";
        text += "  10" + std::string(end) + std::to_string(i * 0.25) + end;
        text += " 8" + std::string(end) + (i % 40000 < 20 ? "\xE9\x83\xA8" : "L") + std::string(i % 13, 'x') + end;
        if (i % 1000 == 0) text += "x1\n 1e3 \n 70\n-12\n 1\n.5\n 3\n" + std::string(2000, 'y') + "\n";
    }
    return text + "  0";
}

TEST(GroupPairs, ReadAheadGivesTheSamePairsAsReadingInline) {
    setDecimalSeparator(u'.');
    testsupport::TempDir dir;
    const auto file = dir.write("mixed.dxf", mixedFile());
    const std::vector<Seen> inline_ = pairsOf(file, false, TextEncoding::Utf8);
    const std::vector<Seen> ahead = pairsOf(file, true, TextEncoding::Utf8);
    ASSERT_GT(inline_.size(), 100'000u);
    EXPECT_TRUE(inline_ == ahead);
    EXPECT_EQ(inline_.back(), Seen(0, u"0", u"", false, 0));
    EXPECT_EQ(inline_[1], Seen(8, u"8", u"\u90E8", false, 0));
    EXPECT_EQ(inline_[2], Seen(-999, u"x1", u"1e3", true, 1000));
    EXPECT_EQ(inline_[3], Seen(70, u"70", u"-12", true, -12));
}

TEST(GroupPairs, AReaderThatStopsStopsTheSplitter) {
    testsupport::TempDir dir;
    const auto file = dir.write("mixed.dxf", mixedFile());
    ReadableFile readable(file);
    int batches = 0;
    struct Stop {};
    EXPECT_THROW(forEachPairBatch(readable, TextEncoding::Ansi, true,
                                  [&](const PairBatch&) {
                                      if (++batches == 2) throw Stop{};
                                  }),
                 Stop);
    EXPECT_EQ(batches, 2);
}

}  // namespace
}  // namespace velmora::test
