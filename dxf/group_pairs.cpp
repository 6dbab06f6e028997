#include "dxf/group_pairs.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/locale_numbers.h"
#include "platform/text_fields.h"
#include "platform/text_file.h"

namespace velmora {
namespace {

template <class CharT>
int codeNumberOf(std::basic_string_view<CharT> code) {
    if (!code.empty() && code.size() <= 9) {
        int value = 0;
        bool digits = true;
        for (CharT c : code) {
            digits = digits && c >= CharT('0') && c <= CharT('9');
            if (!digits) break;
            value = value * 10 + (c - CharT('0'));
        }
        if (digits) return value;
    }
    return tryStrToInt(std::u16string(code.begin(), code.end())).value_or(kNotACode);
}

// The codes whose values are reals in DXF: the values of the others (flags,
// colours, handles, texts) are left to the reader, which converts them if it
// asks for a real all the same.
bool realCode(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 1010 && code <= 1059);
}

int codeNumberIn(std::string_view line) { return codeNumber(line); }
int codeNumberIn(std::u16string_view line) { return codeNumberOf(line); }

// Values that may read as a number are converted ahead; the others are
// left to the reader.
template <class CharT>
ConvertedReal convertedAhead(std::basic_string_view<CharT> value) {
    if (value.empty()) return {};
    const CharT first = value.front();
    if (!(first >= CharT('0') && first <= CharT('9')) && first != CharT('-') && first != CharT('+') &&
        first != CharT('.') && first != CharT(',')) return {};
    ConvertedReal real;
    real.known = true;
    if (const std::optional<long double> v = tryStrToFloat(value)) {
        real.valid = true;
        real.value = *v;
    }
    return real;
}

// Splits blocks into pairs; a code line that ends a block is carried into
// the next one's first pair. Whether a batch's reals are converted ahead is
// asked batch by batch: a value not converted is converted by the reader,
// with the same result, so the two threads can share that work.
class PairSplitter {
public:
    using Make = std::function<std::unique_ptr<PairBatch>()>;
    using Deliver = std::function<void(std::unique_ptr<PairBatch>)>;
    using ConvertAhead = std::function<bool()>;
    PairSplitter(Make make, Deliver deliver, ConvertAhead convertAhead)
        : make_(std::move(make)), deliver_(std::move(deliver)), convertAhead_(std::move(convertAhead)) {}

    void ascii(std::string_view block) {
        auto batch = startBatch(true);
        batch->bytes.assign(block);
        split(*batch, std::string_view(batch->bytes));
        deliver_(std::move(batch));
    }
    void decoded(std::u16string_view block) {
        auto batch = startBatch(false);
        batch->text.assign(block);
        split(*batch, std::u16string_view(batch->text));
        deliver_(std::move(batch));
    }
    void finish() {
        if (!haveCode_) return;
        auto batch = startBatch(false);
        batch->pairs.makeRoom(1);
        batch->pairs.append() = GroupPair(code_, GroupPair::kCarried, 0, 0, 0, ConvertedReal{});
        haveCode_ = false;
        deliver_(std::move(batch));
    }

private:
    std::unique_ptr<PairBatch> startBatch(bool ascii) {
        std::unique_ptr<PairBatch> batch = make_();
        batch->ascii = ascii;
        convert_ = convertAhead_();
        if (haveCode_) batch->carriedCode = carried_;
        codeAt_ = GroupPair::kCarried;
        return batch;
    }

    template <class CharT>
    void split(PairBatch& batch, std::basic_string_view<CharT> text) {
        const CharT* base = text.data();
        batch.pairs.makeRoom(text.size() / 2 + 2);  // a pair takes two line ends, but for one carried in
        forEachLineIn(text, [&](std::basic_string_view<CharT> line) {
            line = trimmedBlanks(line);
            const auto at = static_cast<std::uint32_t>(line.data() - base);
            const auto size = static_cast<std::uint32_t>(line.size());
            if (!haveCode_) {
                code_ = codeNumberIn(line);
                codeAt_ = at;
                codeSize_ = size;
                haveCode_ = true;
                return;
            }
            haveCode_ = false;
            batch.pairs.append() =
                GroupPair(code_, codeAt_, codeSize_, at, size, convert_ && realCode(code_) ? convertedAhead(line) : ConvertedReal{});
        });
        if (haveCode_ && codeAt_ != GroupPair::kCarried) carried_.assign(text.begin() + codeAt_, text.begin() + codeAt_ + codeSize_);
        else if (haveCode_) carried_ = batch.carriedCode;
    }

    Make make_;
    Deliver deliver_;
    ConvertAhead convertAhead_;
    bool convert_ = false;
    bool haveCode_ = false;
    int code_ = kNotACode;
    std::uint32_t codeAt_ = GroupPair::kCarried, codeSize_ = 0;
    std::u16string carried_;
};

std::unique_ptr<PairBatch> newBatch() { return std::make_unique<PairBatch>(); }

FileReadFailure splitFile(ReadableFile& file, TextEncoding encoding, const PairSplitter::Make& make,
                          const PairSplitter::Deliver& deliver, const PairSplitter::ConvertAhead& convertAhead) {
    PairSplitter splitter(make, deliver, convertAhead);
    const FileReadFailure failure = forEachFileText(
        file, encoding, [&](std::string_view block) { splitter.ascii(block); },
        [&](std::u16string_view block) { splitter.decoded(block); }, ByteOrderMarks::SkipUtf8);
    if (failure == FileReadFailure::None) splitter.finish();
    return failure;
}

// Batches handed from the splitting thread to the reading one; a few at
// most, so the splitter never runs far ahead.
class BatchQueue {
public:
    // False once the queue is closed.
    bool push(std::unique_ptr<PairBatch> batch) {
        std::unique_lock lock(mutex_);
        aheadOfReader_ = !batches_.empty();
        changed_.wait(lock, [&] { return closed_ || batches_.size() < kDepth; });
        if (closed_) return false;
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }
    // Null once the queue is closed and empty.
    std::unique_ptr<PairBatch> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !batches_.empty(); });
        if (batches_.empty()) return nullptr;
        std::unique_ptr<PairBatch> batch = std::move(batches_.front());
        batches_.pop_front();
        changed_.notify_all();
        return batch;
    }
    // Whether the reader still had a batch to read when the last one came:
    // asked right after a push, the queue itself would always hold that one.
    bool aheadOfReader() {
        std::lock_guard lock(mutex_);
        return aheadOfReader_;
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // Batches circulate: made here, on the reading thread (so their memory
    // is that thread's allocator's, which the passes after the read reuse),
    // filled by the splitter, read, and handed back for the splitter to
    // fill again. Their number bounds the memory a read ahead takes.
    void makeBatches(std::size_t count, std::size_t pairs) {
        for (std::size_t i = 0; i < count; ++i) {
            spare_.push_back(newBatch());
            spare_.back()->pairs.makeRoom(pairs);
        }
    }
    void recycle(std::unique_ptr<PairBatch> batch) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(batch));
        changed_.notify_all();
    }
    // A batch to fill, or null once the queue is closed.
    std::unique_ptr<PairBatch> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !spare_.empty(); });
        if (closed_) return nullptr;
        std::unique_ptr<PairBatch> batch = std::move(spare_.back());
        spare_.pop_back();
        lock.unlock();
        batch->clear();
        return batch;
    }

private:
    static constexpr std::size_t kDepth = 2;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<PairBatch>> batches_;
    std::vector<std::unique_ptr<PairBatch>> spare_;
    bool closed_ = false;
    bool aheadOfReader_ = false;
};

struct SplitterStopped {};

// Four batches in flight: one filled, two waiting, one read. A block of a
// MiB of DXF text holds about 90,000 pairs, and room for the most it could.
constexpr std::size_t kBatches = 4;
constexpr std::size_t kPairsPerBatch = (std::size_t{1} << 20) / 2 + 2;

FileReadFailure splitAhead(ReadableFile& file, TextEncoding encoding,
                           const std::function<void(const PairBatch&)>& consume) {
    BatchQueue queue;
    queue.makeBatches(kBatches, kPairsPerBatch);
    FileReadFailure failure = FileReadFailure::None;
    std::exception_ptr splitterError;
    std::thread splitter([&] {
        try {
            auto take = [&] {
                std::unique_ptr<PairBatch> batch = queue.take();
                if (!batch) throw SplitterStopped{};
                return batch;
            };
            auto deliver = [&](std::unique_ptr<PairBatch> batch) {
                if (!queue.push(std::move(batch))) throw SplitterStopped{};
            };
            // Ahead of the reader, convert; once it waits, leave it the reals.
            failure = splitFile(file, encoding, take, deliver, [&] { return queue.aheadOfReader(); });
        } catch (const SplitterStopped&) {
        } catch (...) {
            splitterError = std::current_exception();
        }
        queue.close();
    });
    try {
        while (std::unique_ptr<PairBatch> batch = queue.pop()) {
            consume(*batch);
            queue.recycle(std::move(batch));
        }
    } catch (...) {
        queue.close();
        splitter.join();
        throw;
    }
    splitter.join();
    if (splitterError) std::rethrow_exception(splitterError);
    return failure;
}

}  // namespace

int codeNumberOtherwise(std::string_view code) { return codeNumberOf(code); }

ConvertedReal GroupPair::real() const {
    ConvertedReal real;
    real.known = (realState_ & 1) != 0;
    real.valid = (realState_ & 2) != 0;
    std::memcpy(&real.value, realBytes_.data(), kRealBytes);
    return real;
}


void PairBatch::clear() {
    bytes.clear();
    text.clear();
    carriedCode.clear();
    pairs.clear();
}

std::u16string PairBatch::codeText(const GroupPair& p) const {
    if (p.codeAt == GroupPair::kCarried) return carriedCode;
    if (ascii) return std::u16string(bytes.begin() + p.codeAt, bytes.begin() + p.codeAt + p.codeSize);
    return text.substr(p.codeAt, p.codeSize);
}

GroupValue PairBatch::value(const GroupPair& p, std::u16string& scratch, NameTable* names) const {
    if (ascii) return GroupValue(std::string_view(bytes).substr(p.valueAt, p.valueSize), scratch, names, p.real());
    return GroupValue(std::u16string_view(text).substr(p.valueAt, p.valueSize), names, p.real());
}

FileReadFailure forEachPairBatch(ReadableFile& file, TextEncoding encoding, bool readAhead,
                                 const std::function<void(const PairBatch&)>& consume) {
    if (readAhead) return splitAhead(file, encoding, consume);
    // On one thread the reader converts what it asks for, and nothing more.
    // One batch, filled again for every block.
    std::unique_ptr<PairBatch> spare = newBatch();
    auto take = [&] {
        std::unique_ptr<PairBatch> batch = spare ? std::move(spare) : newBatch();
        batch->clear();
        return batch;
    };
    auto deliver = [&](std::unique_ptr<PairBatch> batch) {
        consume(*batch);
        spare = std::move(batch);
    };
    return splitFile(file, encoding, take, deliver, [] { return false; });
}

}  // namespace velmora
