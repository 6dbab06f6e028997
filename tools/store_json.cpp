/*
 * Turns a DrawingStore into JSON in two ways that share one field list per record type.
 * storeToJson builds a StoreJson document through ObjectBuilder. writeStoreJson streams text
 * through JsonStream and MemberWriter, composing indentation, separators and numbers in place.
 * Only strings that need escaping or are long, and the trailer, go through formatStoreJson. The
 * fields and tables templates fix the key order and call a visitor once per member; NameRefs are
 * resolved through the store's NameTable, and numbers beyond the double range become null.
 */
#include "tools/store_json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/utf.h"

namespace velmora {
namespace {

using Points = std::span<const TAcadPoint>;
using Reals = std::span<const double>;

// The field list of each record, in record order: visit(key, value).
template <class V> void fields(const TLayer& r, V& v) {
    // The comma chain hands one key and member at a time to the visitor; the same list feeds the
    // document builder and the stream writer, so a field added here appears in both outputs.
    v("Name", r.Name), v("color", r.color), v("code70", r.code70), v("ltype", r.ltype), v("visible", r.visible),
        v("Comment", r.Comment);
}
template <class V> void fields(const TViewTbl& r, V& v) {
    v("name", r.name), v("center", r.center), v("height", r.height), v("width", r.width), v("code70", r.code70);
}
template <class V> void fields(const TAcadLineBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("st", r.st), v("ed", r.ed),
        v("PenColor", r.PenColor), v("PenStyle", r.PenStyle), v("code67", r.code67), v("code210", r.code210),
        v("layindex", r.layindex), v("atsumi", r.atsumi), v("convtype", r.convtype), v("lwpflag", r.lwpflag),
        v("checked", r.checked), v("code60", r.code60);
}
template <class V> void fields(const TCircleBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("center", r.center),
        v("hankei", r.hankei), v("PenColor", r.PenColor), v("PenStyle", r.PenStyle), v("code67", r.code67),
        v("code210", r.code210), v("layindex", r.layindex), v("checked", r.checked), v("code60", r.code60);
}
template <class V> void fields(const TArcBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("center", r.center),
        v("hankei", r.hankei), v("st", r.st), v("ed", r.ed), v("PenColor", r.PenColor), v("PenStyle", r.PenStyle),
        v("code67", r.code67), v("code210", r.code210), v("layindex", r.layindex), v("atsumi", r.atsumi),
        v("lwpflag", r.lwpflag), v("checked", r.checked), v("code60", r.code60);
}
template <class V> void fields(const TInsertBlk& r, V& v) {
    v("name", r.name), v("layer", r.layer), v("ltype", r.ltype), v("base", r.base), v("scale", r.scale),
        v("color", r.color), v("rotate", r.rotate), v("code66", r.code66), v("PenColor", r.PenColor),
        v("PenStyle", r.PenStyle), v("code67", r.code67), v("code210", r.code210), v("layindex", r.layindex),
        v("dimBlkName", r.dimBlkName), v("code60", r.code60);
}
template <class V> void fields(const TBlockBlk& r, V& v) {
    v("name", r.name), v("layer", r.layer), v("ltype", r.ltype), v("base", r.base), v("layindex", r.layindex),
        v("InsertAry", r.InsertAry), v("code60", r.code60);
}
template <class V> void fields(const TLwpVer& r, V& v) {
    v("ihand", r.ihand), v("code10", r.code10), v("code42", r.code42);
}
template <class V> void fields(const TLwpBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("ihand", r.ihand), v("color", r.color),
        v("code38", r.code38), v("code67", r.code67), v("code70", r.code70), v("code71", r.code71),
        v("code72", r.code72), v("code73", r.code73), v("code74", r.code74), v("code210", r.code210),
        v("PenColor", r.PenColor), v("PenStyle", r.PenStyle), v("layindex", r.layindex), v("verAry", r.verAry),
        v("code60", r.code60);
}
template <class V> void fields(const TTextBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("color", r.color), v("pt10", r.pt10), v("pt11", r.pt11),
        v("code40", r.code40), v("code41", r.code41), v("code44", r.code44), v("code50", r.code50),
        v("code72", r.code72), v("code73", r.code73), v("code70", r.code70), v("code71", r.code71), v("str", r.str),
        v("mtflag", r.mtflag), v("atflag", r.atflag), v("PenColor", r.PenColor), v("code67", r.code67),
        v("code210", r.code210), v("layindex", r.layindex), v("checked", r.checked), v("code60", r.code60);
}
template <class V> void fields(const TFaceBlk& r, V& v) {
    // The fixed point array goes through a Points span, so it is written as a list of points.
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("pt", Points(r.pt)),
        v("PenColor", r.PenColor), v("PenStyle", r.PenStyle), v("code67", r.code67), v("code70", r.code70),
        v("count", r.count), v("layindex", r.layindex), v("code60", r.code60);
}
template <class V> void fields(const TEllipseBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("center", r.center),
        v("endpoint", r.endpoint), v("henpei", r.henpei), v("kaisi", r.kaisi), v("owari", r.owari),
        v("code210", r.code210), v("layindex", r.layindex), v("code60", r.code60);
}
template <class V> void fields(const TSolidBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("p1", r.p1),
        v("p2", r.p2), v("p3", r.p3), v("p4", r.p4), v("code60", r.code60);
}
template <class V> void fields(const TLeaderBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color), v("code41", r.code41),
        v("code76", r.code76), v("p1", r.p1), v("p2", r.p2), v("p3", r.p3), v("code60", r.code60);
}
template <class V> void fields(const TDimensionBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("color", r.color),
        v("dimblkName", r.dimblkName), v("p0", r.p0), v("p1", r.p1), v("p2", r.p2), v("p3", r.p3), v("p4", r.p4),
        v("p5", r.p5), v("P6", r.P6), v("dimtype", r.dimtype), v("code40", r.code40), v("code50", r.code50),
        v("code51", r.code51), v("code210", r.code210), v("code60", r.code60);
}
template <class V> void fields(const TSplineBlk& r, V& v) {
    v("bname", r.bname), v("layer", r.layer), v("ltype", r.ltype), v("ihand", r.ihand), v("color", r.color),
        v("code70", r.code70), v("code71", r.code71), v("code72", r.code72), v("code73", r.code73),
        v("code74", r.code74), v("code210", r.code210), v("PenColor", r.PenColor), v("PenStyle", r.PenStyle),
        v("layindex", r.layindex), v("code10Ary", Points(r.code10Ary)), v("code40Ary", Reals(r.code40Ary)),
        v("code41Ary", Reals(r.code41Ary)), v("code60", r.code60);
}

// The store's members in output order.
template <class V> void tables(const DrawingStore& s, V& v) {
    // The extents' two corners are copied into a local array so they go out as a two-point list,
    // min first; the array outlives every visitor call.
    const std::array<TAcadPoint, 2> extents{s.drawingExtents.min, s.drawingExtents.max};
    v("blocks", s.blocks), v("blockLines", s.blockLines), v("blockCircles", s.blockCircles),
        v("blockArcs", s.blockArcs), v("blockLwps", s.blockLwps), v("blockLwpVertices", s.blockLwpVertices),
        v("blockTexts", s.blockTexts), v("blockSolids", s.blockSolids), v("blockEllipses", s.blockEllipses),
        v("blockInserts", s.blockInserts), v("modelLines", s.modelLines), v("modelCircles", s.modelCircles),
        v("modelArcs", s.modelArcs), v("modelTexts", s.modelTexts), v("modelInserts", s.modelInserts),
        v("modelLwps", s.modelLwps), v("modelLwpVertices", s.modelLwpVertices), v("modelEllipses", s.modelEllipses),
        v("modelSolids", s.modelSolids), v("faces", s.faces), v("leaders", s.leaders), v("splines", s.splines),
        v("dimensions", s.dimensions), v("layers", s.layers), v("views", s.views), v("dwgCodePage", s.dwgCodePage),
        v("drawingExtents", Points(extents));
}

// A number as the dump writes it: a double, or nothing beyond the double range.
std::optional<double> dumpNumber(long double v) {
    // A long double beyond DBL_MAX does not fit a double, and non-finite values have no JSON
    // number, so both give nullopt and then null in either output.
    if (!std::isfinite(v) || std::fabs(v) > DBL_MAX) return std::nullopt;
    return static_cast<double>(v);
}

// ---- The document ----

StoreJson toJson(const std::u16string& s) { return utf16ToUtf8(s); }
StoreJson toJson(long double v) {
    if (auto d = dumpNumber(v)) return *d;
    return nullptr;
}
StoreJson toJson(double v) { return toJson(static_cast<long double>(v)); }
StoreJson toJson(const TAcadPoint& p) { return StoreJson::array({toJson(p.x), toJson(p.y), toJson(p.z)}); }
template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
StoreJson toJson(T v) {
    // Integers and enums go in as JSON numbers, bools as true or false.
    return v;
}
StoreJson toJson(Points points) {
    StoreJson out = StoreJson::array();
    for (const TAcadPoint& p : points) out.push_back(toJson(p));
    return out;
}
StoreJson toJson(Reals reals) {
    StoreJson out = StoreJson::array();
    for (double r : reals) out.push_back(toJson(r));
    return out;
}
// Marks vector fields as tables, whose rows need the NameTable to resolve their names.
template <class T>
constexpr bool kIsTable = false;
template <class Row>
constexpr bool kIsTable<std::vector<Row>> = true;

template <class Row>
StoreJson toJson(const std::vector<Row>& rows, const NameTable& names);

// Names are written as their text; tables need the names of their rows.
struct ObjectBuilder {
    StoreJson& object;
    const NameTable& names;
    template <class T>
    ObjectBuilder& operator()(const char* key, const T& value) {
        // A NameRef is looked up in the store's name table and written as that name's text.
        if constexpr (std::is_same_v<T, NameRef>) object[key] = toJson(names[value]);
        else if constexpr (kIsTable<T>) object[key] = toJson(value, names);
        else object[key] = toJson(value);
        return *this;
    }
};

template <class Row>
StoreJson toJson(const std::vector<Row>& rows, const NameTable& names) {
    StoreJson out = StoreJson::array();
    for (const Row& row : rows) {
        StoreJson object = StoreJson::object();
        ObjectBuilder builder{object, names};
        fields(row, builder);
        out.push_back(std::move(object));
    }
    return out;
}

// ---- The stream: the document's pretty-printed text, one value at a time ----

constexpr std::size_t kNumberRoom = 32;       // a double's shortest text, sign and exponent
// A plain text of this length plus its two quotes stays far inside the stream's 4096-byte slack.
constexpr std::size_t kPlainTextRoom = 1024;  // longer texts go through the document

// The text of recently written doubles. Normalised tables repeat values
// at short distance (a chord's end is the next chord's start), and a copy
// costs far less than finding the shortest digits again.
class RecentNumbers {
public:
    // Caches by exact bit pattern, so 0.0 and -0.0 stay apart. The top kIndexBits bits of the
    // multiplied pattern pick one of 64 slots; a different value landing in a taken slot replaces
    // it.
    char* writeAt(char* p, double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        Entry& e = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kIndexBits)];
        // A length of 0 marks a slot never filled. This keeps a first 0.0, whose bits equal the
        // zeroed key, from matching an empty slot.
        if (e.length != 0 && e.bits == bits) {
            // Copying all 32 bytes needs that much room at p, which the stream's slack gives; the
            // returned end uses only the stored length.
            std::memcpy(p, e.text, kNumberRoom);  // a fixed size; the room has it
            return p + e.length;
        }
        // The library's own to_chars gives the shortest digits that read back to the same double,
        // the same as its dump writes.
        char* end = nlohmann::detail::to_chars(p, p + kNumberRoom, d);
        e.bits = bits;
        e.length = static_cast<std::uint8_t>(end - p);
        std::memcpy(e.text, p, e.length);
        return end;
    }

private:
    static constexpr int kIndexBits = 6;
    struct Entry {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;  // 0: empty
        char text[kNumberRoom];
    };
    // Value-initialised, so every slot starts with length 0.
    std::array<Entry, std::size_t{1} << kIndexBits> entries_{};
};

class JsonStream {
public:
    // The buffer is kFlushBytes plus kSlack. Every write flushes once pos_ reaches kFlushBytes, so
    // at least kSlack bytes are free whenever a caller asks for room.
    explicit JsonStream(std::ostream& out) : out_(out), buffer_(kFlushBytes + kSlack), pos_(buffer_.data()) {}
    // Writes the remaining bytes when the stream goes out of scope; writeStoreJson's last output
    // reaches out this way.
    ~JsonStream() { flush(); }
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void put(std::string_view text) {
        // A text longer than the slack might not fit, so the buffer is flushed first to keep the
        // order, and the text goes straight to the stream.
        if (text.size() > kSlack) {
            flush();
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        if (text.size() <= kShortText) {
            // Most texts are a few bytes: copied in line, without a call.
            char* p = pos_;  // a local: stores through char* could change a member
            for (char c : text) *p++ = c;
            pos_ = p;
        } else {
            std::memcpy(pos_, text.data(), text.size());
            pos_ += text.size();
        }
        if (pos_ >= buffer_.data() + kFlushBytes) flush();
    }
    // Room for up to kSlack bytes written in place, then taken up to `end`.
    char* room() { return pos_; }
    // The end of the space that is always free, used as to_chars' bound for integers.
    char* roomEnd() { return pos_ + kSlack; }
    // Takes in what was composed in place up to end, which must lie between room() and roomEnd().
    void advance(char* end) {
        pos_ = end;
        if (pos_ >= buffer_.data() + kFlushBytes) flush();
    }
    void put(char c) {
        *pos_++ = c;
        if (pos_ >= buffer_.data() + kFlushBytes) flush();
    }
    // A line end and the indentation of `level` (levels stay small).
    void newline(int level) { advance(lineAt(room(), level)); }
    // The same written at `p` in the room, for text composed in place.
    static char* lineAt(char* p, int level) {
        // Always copies the newline and all 16 spaces, then keeps 1 + level of them. Level 3
        // returns p + 4, and later writes cover the extra spaces. Levels above 16 get 16 spaces.
        std::memcpy(p, kLineStart, kMaxLevel + 1);  // a fixed size: a few moves, no call
        return p + 1 + std::min(level, kMaxLevel);
    }
    void flush() {
        out_.write(buffer_.data(), pos_ - buffer_.data());
        pos_ = buffer_.data();
    }
    // A finite double's text written at `p` in the room; returns its end.
    char* numberAt(char* p, double d) { return recent_.writeAt(p, d); }
    // A member value from the document, indented to sit at `level`.
    void document(const StoreJson& value, int level) {
        for (char c : formatStoreJson(value)) {
            // The formatted text is indented from column 0, so each newline gets level extra
            // spaces. For example, [1] at level 2 becomes "[", a line with 3 spaces and "1", then
            // "]" after 2 spaces.
            if (c == '\n') newline(level);  // its own indentation follows, from the document
            else put(c);
        }
    }

private:
    static constexpr std::size_t kFlushBytes = 1 << 16;
    static constexpr std::size_t kSlack = 4096;  // any one put up to this size fits
    static constexpr int kMaxLevel = 16;
    static constexpr std::size_t kShortText = 24;
    static constexpr const char* kLineStart = "\n                ";  // a line end and kMaxLevel spaces

    std::ostream& out_;
    std::vector<char> buffer_;
    char* pos_;
    RecentNumbers recent_;
};

void write(JsonStream& js, int level, const std::u16string& s);
void write(JsonStream& js, int level, long double v);
void write(JsonStream& js, int level, double v) { write(js, level, static_cast<long double>(v)); }
void write(JsonStream& js, int level, const TAcadPoint& p);
void write(JsonStream& js, int level, Points points);
void write(JsonStream& js, int level, Reals reals);
template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
void write(JsonStream& js, int, T v) {
    if constexpr (std::is_same_v<T, bool>) {
        js.put(v ? "true" : "false");
    } else {
        // Other integers and enums are widened to long long and written straight into the room; at
        // most 20 characters, well within the slack.
        js.advance(std::to_chars(js.room(), js.roomEnd(), static_cast<long long>(v)).ptr);
    }
}
template <class Row>
void write(JsonStream& js, int level, const std::vector<Row>& rows, const NameTable& names);

// Writes one object member per call: the first right after the brace, each later one after a
// comma, each on its own line at level + 1.
struct MemberWriter {
    JsonStream& js;
    const NameTable& names;
    int level;  // of the object's braces
    bool first = true;
    // The separator, indentation and key are composed in place: keys are literals.
    template <std::size_t N, class T>
    MemberWriter& operator()(const char (&key)[N], const T& value) {
        char* p = js.room();
        *p = ',';
        // A comma is always stored at p. For the first member the line end starts at p and covers
        // it; otherwise it starts at p + 1 and keeps it.
        p = JsonStream::lineAt(p + (first ? 0 : 1), level + 1);
        first = false;
        *p++ = '"';
        std::memcpy(p, key, N - 1);
        std::memcpy(p + N - 1, "\": ", 3);
        // The key takes N - 1 bytes without its NUL and the quote, colon and space take 3 more, so
        // the value starts at p + N + 2. "Name" has N = 5 and ends at p + 7.
        js.advance(p + N + 2);
        if constexpr (std::is_same_v<T, NameRef>) write(js, level + 1, names[value]);
        else if constexpr (kIsTable<T>) write(js, level + 1, value, names);
        else write(js, level + 1, value);
        return *this;
    }
};

// An array of `count` elements, each written by element(i, level).
template <class Element>
void writeArray(JsonStream& js, int level, std::size_t count, Element element) {
    // An empty array is written as [] on one line, the way dump writes it.
    if (count == 0) return js.put("[]");
    js.put("[");
    for (std::size_t i = 0; i < count; ++i) {
        char* p = js.room();
        *p = ',';
        // Same comma trick as MemberWriter: the first element's line end covers the comma.
        js.advance(JsonStream::lineAt(p + (i ? 1 : 0), level + 1));
        element(i, level + 1);
    }
    js.newline(level);
    js.put("]");
}

template <class Row>
void write(JsonStream& js, int level, const std::vector<Row>& rows, const NameTable& names) {
    writeArray(js, level, rows.size(), [&](std::size_t i, int rowLevel) {
        js.put("{");
        MemberWriter members{js, names, rowLevel};
        fields(rows[i], members);
        // The closing brace goes on its own line at the row's level, after the last member.
        char* p = JsonStream::lineAt(js.room(), rowLevel);
        *p = '}';
        js.advance(p + 1);
    });
}

// A number written at `p` in the room; returns its end.
char* numberAt(JsonStream& js, char* p, long double v) {
    std::optional<double> d = dumpNumber(v);
    // copy_n returns the end of the four letters, like the number path returns its end.
    if (!d) return std::copy_n("null", 4, p);
    return js.numberAt(p, *d);
}

void write(JsonStream& js, int, long double v) { js.advance(numberAt(js, js.room(), v)); }

// A point is composed in place: three numbers and their lines fit the room.
void write(JsonStream& js, int level, const TAcadPoint& p) {
    // Widened so each coordinate goes through the same range check as any other number.
    const long double xyz[] = {p.x, p.y, p.z};
    // The whole point fits in the slack: a bracket, three 17-byte line starts with up to 32-byte
    // numbers, two commas and the closing line, about 170 bytes. It is composed before one
    // advance.
    char* out = js.room();
    *out++ = '[';
    for (int i = 0; i < 3; ++i) {
        if (i) *out++ = ',';
        out = numberAt(js, JsonStream::lineAt(out, level + 1), xyz[i]);
    }
    out = JsonStream::lineAt(out, level);
    *out++ = ']';
    js.advance(out);
}

void write(JsonStream& js, int level, Points points) {
    writeArray(js, level, points.size(), [&](std::size_t i, int at) { write(js, at, points[i]); });
}

void write(JsonStream& js, int level, Reals reals) {
    // A number ignores its level, so 0 is passed.
    writeArray(js, level, reals.size(), [&](std::size_t i, int) { write(js, 0, reals[i]); });
}

// Printable ASCII without quote or backslash is its own JSON text: written
// at `p` in quotes, or nullptr for any other text.
char* plainTextAt(char* p, std::u16string_view s) {
    *p++ = '"';
    for (char16_t c : s) {
        // Gives up at the first character that needs escaping or is not ASCII. What was already
        // written at p is covered by later writes, since pos_ was not moved.
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return nullptr;
        *p++ = static_cast<char>(c);
    }
    *p++ = '"';
    return p;
}

void write(JsonStream& js, int level, const std::u16string& s) {
    // The size check keeps the quoted text, at most kPlainTextRoom + 2 bytes, inside the room.
    if (s.size() <= kPlainTextRoom)
        if (char* end = plainTextAt(js.room(), s)) return js.advance(end);
    // Everything else is formatted by the library, which escapes it and replaces invalid UTF-8.
    js.document(StoreJson(utf16ToUtf8(s)), level);  // escapes, replacements, long texts
}

}  // namespace

StoreJson storeToJson(const DrawingStore& store) {
    StoreJson out = StoreJson::object();
    ObjectBuilder builder{out, store.names};
    tables(store, builder);
    return out;
}

std::string formatStoreJson(const StoreJson& json) {
    // An indent of 1 space matches JsonStream's one-space levels. ensure_ascii off keeps non-ASCII
    // as UTF-8, and invalid UTF-8 is replaced instead of throwing.
    return json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void writeStoreJson(std::ostream& out, const DrawingStore& store, const StoreJson& trailer) {
    JsonStream js(out);
    js.put("{");
    // The outer braces sit at level 0, so each table's key is indented by one space.
    MemberWriter members{js, store.names, 0};
    tables(store, members);
    // Trailer members follow the tables; keys go through the document so they are escaped like any
    // string.
    for (const auto& [key, value] : trailer.items()) {
        js.put(",");
        js.newline(1);
        js.document(StoreJson(key), 1);
        js.put(": ");
        js.document(value, 1);
    }
    // Closing brace at column 0 and a final newline; the remaining bytes reach out when js is
    // destroyed on return.
    js.newline(0);
    js.put("}\n");
}

}  // namespace velmora
