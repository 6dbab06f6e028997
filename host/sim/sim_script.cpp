/*
 * Gives scripts run by a lisp Machine a view of the simulated drawing, files to write and system
 * variables. The constructor registers the builtins, and load and run rebuild the handle index
 * before each evaluation, so entity names resolve against the drawing as it stood when that call
 * began. An entity name carries a model or block entity's handle as is, or a block's handle tagged
 * as its header or end record; locate turns it back into a block and index, which dataList renders
 * as a list of group-code pairs. Files opened by scripts live in files_ under increasing ids, and
 * with the early-flag option CLOSE writes only part of a file and completeFiles appends the rest
 * later.
 */
#include "host/sim/sim_script.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "platform/text_encoding.h"
#include "platform/utf.h"

namespace velmora::sim {
namespace {

using lisp::Args;
using lisp::Error;
using lisp::Machine;
using lisp::Type;
using lisp::Value;

// kModel goes in a Location's block field, and kHeader and kEnd go in its index field, so kModel
// and kHeader sharing one value never clash.
constexpr std::size_t kModel = SIZE_MAX;
constexpr std::size_t kHeader = SIZE_MAX;
constexpr std::size_t kEnd = SIZE_MAX - 1;
// Entity names of a block's header and end record: its handle with a tag.
constexpr std::int64_t kHeaderTag = std::int64_t{1} << 48;
// locate separates the tags with the mask 3 << 48, so a handle only round-trips when its bits 48
// and 49 are clear; for example, the header of block 0x1F is 0x1000000001F.
constexpr std::int64_t kEndTag = std::int64_t{2} << 48;

// Decides how a group's text value becomes a lisp value in entityData.
enum class GroupType { Text, Real, Integer };

// Codes outside every listed range fall through to Text; for example, 40 reads as a real, 70 as an
// integer and 2 as text.
GroupType groupType(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return GroupType::Real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
        return GroupType::Integer;
    return GroupType::Text;
}

// A code that starts a point; entityData folds the codes 10 and 20 above it into the same list.
bool isPointStart(int code) { return (code >= 10 && code <= 18) || code == 210 || (code >= 110 && code <= 112); }
bool isAngle(int code) { return code >= 50 && code <= 58; }

// The subclass marker of the geometry that follows the common groups.
const char* subclassOf(const std::string& kind) {
    static const std::map<std::string, const char*> markers = {
        {"LINE", "AcDbLine"},         {"CIRCLE", "AcDbCircle"},   {"ARC", "AcDbCircle"},
        {"LWPOLYLINE", "AcDbPolyline"}, {"POLYLINE", "AcDb2dPolyline"}, {"VERTEX", "AcDbVertex"},
        {"TEXT", "AcDbText"},         {"MTEXT", "AcDbMText"},     {"ATTDEF", "AcDbText"},
        {"ATTRIB", "AcDbText"},       {"INSERT", "AcDbBlockReference"}, {"HATCH", "AcDbHatch"},
        {"SPLINE", "AcDbSpline"},     {"ELLIPSE", "AcDbEllipse"}, {"DIMENSION", "AcDbDimension"},
        {"POINT", "AcDbPoint"},       {"SOLID", "AcDbTrace"},     {"3DFACE", "AcDbFace"},
        {"SEQEND", "AcDbSequenceEnd"},
    };
    auto it = markers.find(kind);
    return it == markers.end() ? "AcDbEntity" : it->second;
}

bool hasExtrusion(const std::string& kind) {
    return kind != "VERTEX" && kind != "SEQEND" && kind != "SPLINE" && kind != "ELLIPSE" && kind != "3DFACE" &&
           kind != "ENDBLK";
}

// Non-numeric text yields 0 through atoll, and out-of-range values saturate: "5000000000" becomes
// 2147483647.
std::int64_t clampedInt(const std::string& text) {
    const long long v = std::atoll(text.c_str());
    return std::clamp<long long>(v, INT32_MIN, INT32_MAX);
}

// Prints the handle in uppercase hex without leading zeros, as the 5 group shows it: 255 becomes
// "FF".
std::string hexHandle(std::int64_t handle) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(handle));
    return buffer;
}

// Only the letters a to z change, so bytes of multi-byte UTF-8 sequences pass through untouched.
std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// A host's strings are Unicode: bytes that are not UTF-8 cannot reach a script.
std::string wellFormed(const std::string& text) { return utf16ToUtf8(utf8ToUtf16(text)); }

}  // namespace

struct SimScripts::OpenFile {
    std::filesystem::path path;
    std::ofstream out;
    // Collects the encoded lines while the early-flag option is on, because CLOSE then splits them
    // into an immediate part and a held-back part.
    std::string written;  // kept when the completion flag comes early
};

// Any name other than these four gives no encoding; names are matched exactly, lowercase.
std::optional<ScriptFileEncoding> scriptFileEncodingNamed(std::string_view name) {
    if (name == "ansi") return ScriptFileEncoding::Ansi;
    if (name == "utf8") return ScriptFileEncoding::Utf8;
    if (name == "utf8-bom") return ScriptFileEncoding::Utf8Bom;
    if (name == "utf16") return ScriptFileEncoding::Utf16;
    return std::nullopt;
}

SimScripts::SimScripts(SimDrawing& drawing, ScriptVariables variables, ScriptOptions options,
                       std::function<void(const std::string&)> console)
    : drawing_(drawing),
      variables_(std::move(variables)),
      options_(options),
      console_(std::move(console)),
      machine_(options.limits) {
    // The console hook forwards to console_ through this, so the object must outlive the machine's
    // use of it.
    machine_.decimalSeparator = options_.decimalSeparator;
    machine_.console = [this](std::string_view text) { console_(std::string(text)); };
    addDrawingFunctions();
    addFileFunctions();
    addVariableFunctions();
}

SimScripts::~SimScripts() = default;

// Returns nothing on success or the machine's error text; the index is rebuilt first so code that
// runs during loading sees the current drawing.
std::optional<std::string> SimScripts::load(std::string_view text) {
    indexDrawing();
    try {
        machine_.load(text);
        return std::nullopt;
    } catch (const Error& e) {
        return std::string(e.what());
    }
}

bool SimScripts::defines(const std::string& command) const {
    // A command name maps to the global C:NAME in uppercase, and a builtin as well as a user
    // function counts as defined.
    const Type type = machine_.global(upperAscii("C:" + command)).type;
    return type == Type::Usubr || type == Type::Subr;
}

std::optional<std::string> SimScripts::run(const std::string& command) {
    indexDrawing();
    try {
        machine_.call(upperAscii("C:" + command));
        return std::nullopt;
    } catch (const Error& e) {
        return std::string(e.what());
    }
}

// Appends each held-back tail to its file in the order the files were closed, then forgets them,
// so a second call writes nothing more.
void SimScripts::completeFiles() {
    for (auto& [path, rest] : heldBack_) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    }
    heldBack_.clear();
}

// Entities added or removed after this call are not seen by locate until the next load or run.
void SimScripts::indexDrawing() {
    index_.clear();
    for (std::size_t b = 0; b < drawing_.blocks.size(); ++b)
        for (std::size_t i = 0; i < drawing_.blocks[b].entities.size(); ++i)
            index_[drawing_.blocks[b].entities[i].handle] = {b, i};
    // Model space is indexed last, so a handle that also appears in a block resolves to the
    // model-space entity; among blocks, the later block wins.
    for (std::size_t i = 0; i < drawing_.modelSpace.size(); ++i) index_[drawing_.modelSpace[i].handle] = {kModel, i};
}

Value SimScripts::ename(std::size_t block, std::size_t index) const {
    if (block == kModel) return Machine::special(Type::Ename, drawing_.modelSpace[index].handle);
    const SimBlock& b = drawing_.blocks[block];
    if (index == kHeader) return Machine::special(Type::Ename, kHeaderTag | b.handle);
    if (index == kEnd) return Machine::special(Type::Ename, kEndTag | b.handle);
    return Machine::special(Type::Ename, b.entities[index].handle);
}

// A non-entity-name argument throws, and an unknown name gives nothing. A tagged name is found by
// scanning the blocks for its handle; any tag other than the header tag is read as the end record.
std::optional<SimScripts::Location> SimScripts::locate(const Value& name) const {
    if (name.type != Type::Ename) throw Error("bad argument type: lentityp " + lisp::printed(name, true));
    const std::int64_t tag = name.number & (std::int64_t{3} << 48);
    if (tag) {
        const std::int64_t handle = name.number & ~(std::int64_t{3} << 48);
        for (std::size_t b = 0; b < drawing_.blocks.size(); ++b)
            if (drawing_.blocks[b].handle == handle) return Location{b, tag == kHeaderTag ? kHeader : kEnd};
        return std::nullopt;
    }
    auto it = index_.find(name.number);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

// Builds the list in a fixed order: -1 name, 0 kind, 330 owner, 5 hex handle, the AcDbEntity
// marker, 8 layer (defaulting to "0"), any 62 colors, the kind's subclass marker, then the
// remaining groups.
Value SimScripts::entityData(const SimEntity& entity, Value self, Value owner) {
    Machine& m = machine_;
    const std::string kind = entity.kind();
    std::vector<Value> items = {m.cons(m.integer(-1), self), m.cons(m.integer(0), m.string(wellFormed(kind))),
                                m.cons(m.integer(330), owner), m.cons(m.integer(5), m.string(hexHandle(entity.handle))),
                                m.cons(m.integer(100), m.string("AcDbEntity")),
                                m.cons(m.integer(8), m.string(wellFormed(entity.value(8, "0"))))};
    for (const GroupPair& g : entity.groups)
        if (g.code == 62) items.push_back(m.cons(m.integer(62), m.integer(clampedInt(g.value))));
    items.push_back(m.cons(m.integer(100), m.string(subclassOf(kind))));
    bool extrusion = false;
    const auto& groups = entity.groups;
    // Starts at 1, passing over the first group; the end record built in dataList keeps its 0 code
    // there.
    for (std::size_t i = 1; i < groups.size(); ++i) {
        const GroupPair& g = groups[i];
        // Entity data lists leave out extended data and the groups given above.
        if (g.code == 8 || g.code == 62 || g.code == 5 || g.code == 330 || g.code == 100 || g.code >= 1000 ||
            g.code < 0)
            continue;
        // Coordinates are gathered while the following codes step by 10: groups 10 "1", 20 "2", 30
        // "3" become (10 1.0 2.0 3.0), and a lone 10 followed by 20 gives a two-value point.
        if (isPointStart(g.code)) {
            std::vector<Value> point = {m.integer(g.code), m.real(parseReal(g.value))};
            for (int k = 1; k <= 2 && i + 1 < groups.size() && groups[i + 1].code == g.code + 10 * k; ++k)
                point.push_back(m.real(parseReal(groups[++i].value)));
            extrusion = extrusion || g.code == 210;
            items.push_back(m.list(std::move(point)));
            continue;
        }
        Value value;
        switch (groupType(g.code)) {
            case GroupType::Real: {
                double v = parseReal(g.value);
                // Angle groups are turned from degrees into radians: 90 becomes about 1.5708.
                if (isAngle(g.code)) v = v * std::numbers::pi / 180.0;
                value = m.real(v);
                break;
            }
            case GroupType::Integer: value = m.integer(clampedInt(g.value)); break;
            case GroupType::Text: value = m.string(wellFormed(g.value)); break;
        }
        items.push_back(m.cons(m.integer(g.code), std::move(value)));
    }
    // Kinds that carry an extrusion but stored no 210 get the default direction (210 0 0 1) at the
    // end.
    if (!extrusion && hasExtrusion(kind)) items.push_back(m.list({m.integer(210), m.real(0), m.real(0), m.real(1)}));
    return m.list(std::move(items));
}

Value SimScripts::dataList(const Location& where) {
    Machine& m = machine_;
    if (where.block == kModel) {
        const SimBlock* model = drawing_.findBlock("*Model_Space");
        // A model-space entity's owner is the header of the block named *Model_Space, or nil when
        // the drawing has no such block.
        const Value owner = model ? Machine::special(Type::Ename, kHeaderTag | model->handle) : Value{};
        return entityData(drawing_.modelSpace[where.index], ename(kModel, where.index), owner);
    }
    const SimBlock& block = drawing_.blocks[where.block];
    const Value header = ename(where.block, kHeader);
    // A block header is synthesized: its 70 flag is 1 for names starting with an asterisk, and -2
    // points to the first entity only when the block has one.
    if (where.index == kHeader) {
        std::vector<Value> items = {m.cons(m.integer(-1), header), m.cons(m.integer(0), m.string("BLOCK")),
                                    m.cons(m.integer(2), m.string(wellFormed(block.name))),
                                    m.cons(m.integer(70), m.integer(block.name.starts_with("*") ? 1 : 0)),
                                    m.list({m.integer(10), m.real(block.base[0]), m.real(block.base[1]),
                                            m.real(block.base[2])})};
        if (!block.entities.empty()) items.push_back(m.cons(m.integer(-2), ename(where.block, 0)));
        return m.list(std::move(items));
    }
    if (where.index == kEnd) {
        // The end record borrows the block's own handle, which is why its name needs the end tag
        // to differ from the header's.
        SimEntity end;
        end.handle = block.handle;
        end.groups = {{0, "ENDBLK"}, {8, "0"}};
        return entityData(end, ename(where.block, kEnd), header);
    }
    return entityData(block.entities[where.index], ename(where.block, where.index), header);
}

void SimScripts::addDrawingFunctions() {
    machine_.define("TBLOBJNAME", [this](Machine& m, Args a) -> Value {
        Machine::arity(a, 2, 2);
        const std::string table = upperAscii(Machine::stringArg(a, 0));
        const std::string& name = Machine::stringArg(a, 1);
        if (table != "BLOCK") return {};
        m.step();
        for (std::size_t b = 0; b < drawing_.blocks.size(); ++b)
            if (equalsIgnoringAsciiCase(drawing_.blocks[b].name, name)) return ename(b, kHeader);
        return {};
    });
    // Only the BLOCK and LAYER tables are answered; any other table, or a name not found, gives
    // nil.
    machine_.define("TBLSEARCH", [this](Machine& m, Args a) -> Value {
        Machine::arity(a, 2, 3);
        const std::string table = upperAscii(Machine::stringArg(a, 0));
        const std::string& name = Machine::stringArg(a, 1);
        if (table == "BLOCK") {
            for (std::size_t b = 0; b < drawing_.blocks.size(); ++b) {
                if (!equalsIgnoringAsciiCase(drawing_.blocks[b].name, name)) continue;
                std::vector<Value> items = lisp::items(dataList({b, kHeader}));
                items.erase(items.begin());  // a table record has no entity name of its own
                return m.list(std::move(items));
            }
        } else if (table == "LAYER") {
            for (const SimLayer& layer : drawing_.layers)
                if (equalsIgnoringAsciiCase(layer.name, name))
                    return m.list({m.cons(m.integer(0), m.string("LAYER")), m.cons(m.integer(2), m.string(wellFormed(layer.name))),
                                   m.cons(m.integer(70), m.integer(layer.flags)), m.cons(m.integer(62), m.integer(layer.color)),
                                   m.cons(m.integer(6), m.string(wellFormed(layer.linetype)))});
        }
        return {};
    });
    // Walks model space from its first entity to nil after the last. Inside a block it goes
    // header, entities, end record, then nil; an empty block's header leads straight to its end
    // record because next 0 is not below a count of 0.
    machine_.define("ENTNEXT", [this](Machine&, Args a) -> Value {
        Machine::arity(a, 0, 1);
        if (a.empty() || a[0].nil()) return drawing_.modelSpace.empty() ? Value{} : ename(kModel, 0);
        const auto where = locate(a[0]);
        if (!where) return {};
        if (where->block == kModel)
            return where->index + 1 < drawing_.modelSpace.size() ? ename(kModel, where->index + 1) : Value{};
        const std::size_t count = drawing_.blocks[where->block].entities.size();
        if (where->index == kEnd) return {};
        const std::size_t next = where->index == kHeader ? 0 : where->index + 1;
        return next < count ? ename(where->block, next) : ename(where->block, kEnd);
    });
    machine_.define("ENTGET", [this](Machine&, Args a) -> Value {
        Machine::arity(a, 1, 2);
        const auto where = locate(a[0]);
        return where ? dataList(*where) : Value{};
    });
}

// Each line ends in CR LF. For UTF-16 every code unit is written low byte first, so "A" becomes
// the bytes 0x41 and 0x00.
std::string SimScripts::encodeLine(const std::string& text) const {
    switch (options_.encoding) {
        case ScriptFileEncoding::Ansi: return encodeAnsi(utf8ToUtf16(text)) + "\r\n";
        case ScriptFileEncoding::Utf8:
        case ScriptFileEncoding::Utf8Bom: return wellFormed(text) + "\r\n";
        case ScriptFileEncoding::Utf16: {
            std::string bytes;
            for (char16_t c : utf8ToUtf16(text) + u"\r\n") {
                bytes += static_cast<char>(c & 0xFF);
                bytes += static_cast<char>(c >> 8);
            }
            return bytes;
        }
    }
    return text;
}

void SimScripts::addFileFunctions() {
    // Returns nil rather than failing for a relative path, a path already open here, or a stream
    // that cannot be opened; only a mode other than w or a in either case throws.
    machine_.define("OPEN", [this](Machine& m, Args a) -> Value {
        Machine::arity(a, 2, 2);
        const std::filesystem::path path = pathFromUtf8(Machine::stringArg(a, 0));
        const std::string& mode = Machine::stringArg(a, 1);
        if (mode != "w" && mode != "a" && mode != "W" && mode != "A")
            throw Error("bad argument value: the mode of open is \"w\" or \"a\" here");
        if (!path.is_absolute()) return {};
        // The host keeps a file it opened to itself until the script closes it.
        for (const auto& [id, file] : files_)
            if (file->path == path) return {};
        auto file = std::make_unique<OpenFile>();
        file->path = path;
        const bool append = mode == "a" || mode == "A";
        std::error_code ec;
        // The mark for the encoding is written only when the file starts out empty: always in
        // write mode, and in append mode only for a missing or zero-length file.
        const bool empty = !append || !std::filesystem::exists(path, ec) || std::filesystem::file_size(path, ec) == 0;
        file->out.open(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        if (!file->out) return {};
        if (empty && options_.encoding == ScriptFileEncoding::Utf8Bom) file->out << "\xEF\xBB\xBF";
        if (empty && options_.encoding == ScriptFileEncoding::Utf16) file->out << "\xFF\xFE";
        // Ids only grow, so a closed file's id is never handed out again and fileOf rejects it.
        const std::int64_t id = nextFile_++;
        files_[id] = std::move(file);
        m.step();
        return Machine::special(Type::File, id);
    });
    // Throws the same streamp error for a non-file value and for a file that is already closed.
    auto fileOf = [this](Args a, std::size_t i) -> OpenFile& {
        const Value& v = Machine::arg(a, i);
        if (v.type != Type::File) throw Error("bad argument type: streamp " + lisp::printed(v, true));
        auto it = files_.find(v.number);
        if (it == files_.end()) throw Error("bad argument type: streamp " + lisp::printed(v, true));
        return *it->second;
    };
    machine_.define("WRITE-LINE", [this, fileOf](Machine&, Args a) -> Value {
        Machine::arity(a, 1, 2);
        const std::string& text = Machine::stringArg(a, 0);
        // Without a non-nil file argument the raw text goes to the console, unencoded and ending
        // with a plain newline; either way the string argument is returned.
        if (a.size() == 2 && !a[1].nil()) {
            OpenFile& file = fileOf(a, 1);
            const std::string line = encodeLine(text);
            if (options_.earlyFlag) file.written += line;
            else file.out.write(line.data(), static_cast<std::streamsize>(line.size()));
            if (!file.out) throw Error("write-line: cannot write " + utf8OfPath(file.path));
        } else {
            console_(text + "\n");
        }
        return a[0];
    });
    machine_.define("CLOSE", [this, fileOf](Machine&, Args a) -> Value {
        Machine::arity(a, 1, 1);
        OpenFile& file = fileOf(a, 0);
        if (options_.earlyFlag) {
            // Half of the lines now, the rest with the next command.
            std::size_t half = file.written.size() / 2;
            while (half < file.written.size() && file.written[half] != '\n') ++half;
            half = std::min(half + 1, file.written.size());
            file.out.write(file.written.data(), static_cast<std::streamsize>(half));
            heldBack_.emplace_back(file.path, file.written.substr(half));
        }
        // Erasing the entry destroys its stream, which closes the file; any later use of this id
        // throws.
        files_.erase(a[0].number);
        return {};
    });
}

void SimScripts::addVariableFunctions() {
    // An unknown variable gives nil; an integer value stays an integer, and anything else is read
    // as text.
    machine_.define("GETVAR", [this](Machine& m, Args a) -> Value {
        Machine::arity(a, 1, 1);
        const auto value = variables_.get(Machine::stringArg(a, 0));
        if (!value) return {};
        if (const auto* i = std::get_if<std::int32_t>(&*value)) return m.integer(*i);
        return m.string(wellFormed(std::get<std::string>(*value)));
    });
    machine_.define("SETVAR", [this](Machine&, Args a) -> Value {
        Machine::arity(a, 2, 2);
        const std::string& name = Machine::stringArg(a, 0);
        SysValue value;
        // Only integers and strings are accepted, and a value the variable store refuses throws
        // the same error; on success the given value is returned.
        if (a[1].type == Type::Int) value = static_cast<std::int32_t>(a[1].number);
        else if (a[1].type == Type::Str) value = a[1].str();
        else throw Error("setvar rejected: " + name);
        if (!variables_.set(name, value)) throw Error("setvar rejected: " + name);
        return a[1];
    });
}

}  // namespace velmora::sim
