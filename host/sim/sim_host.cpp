/*
 * Simulates a host CAD program for the host link. answer parses one JSON request line, and
 * dispatch routes it by the prefix of its operation name to handlers that read or change the
 * drawing, the system variables and the selection; any exception comes back as an error answer.
 * Command strings sent with doc.sendCommand are only queued. Each step call takes one queued item,
 * and processInput splits its text into answers that the prompt_ state machine consumes for
 * INSERT, COPYBASE and LSP, or hands to runCommand, which also runs functions of loaded scripts.
 * Calls, answers, script output and notes all go to log_ as one JSON object each.
 */
#include "host/sim/sim_host.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include <thread>

#include "platform/files.h"
#include "platform/utf.h"

namespace velmora::sim {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Upper bound on the size of a script file; loadLisp refuses a larger file with a note before
// reading any of it.
constexpr std::uintmax_t kMaxLispBytes = 16u << 20;

// Thrown by the request handlers; answer catches it as a std::exception and turns its message into
// an error answer.
class SimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Upper-cases ASCII letters only; every other byte, including UTF-8 sequences, is kept, so name
// comparisons ignore case only for a to z.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// The JSON form of a host object as the link sees it: its handle plus a kind word.
json object(std::int64_t handle, const char* kind) { return {{"object", handle}, {"kind", kind}}; }

// A name counts as a file when it holds a path separator or ends in .dwg or .dxf in any case.
// Requiring more than four characters keeps ".DXF" alone a block name, while "door.dxf" is a file
// and "door" is a block name.
bool looksLikeFile(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return true;
    std::string u = upper(name);
    return u.size() > 4 && (u.ends_with(".DWG") || u.ends_with(".DXF"));
}

// Every coordinate, scale, radius and angle written back into a group value goes through
// formatReal, so all of them share one text form.
std::string num(double v) { return formatReal(v); }

// Moves, scales and turns the point groups of a copied entity as the
// reference places its block.
void placeEntity(SimEntity& entity, const double base[3], const double at[3], const double scale[3],
                 double rotationDegrees) {
    // The angle arrives in degrees; each point is scaled about the block base first, then turned
    // about the Z axis, then moved to the placement point.
    double r = rotationDegrees * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    auto& g = entity.groups;
    // Index 0 is skipped because it holds group 0, the entity kind. Codes 10 to 18 are X values;
    // the loop reads Y and Z from the groups that follow. Example at rotation 0: base (1,1,0),
    // scale (2,3,1), at (10,20,0), point (2,4) gives x=(2-1)*2=2 and y=(4-1)*3=9, written as 12
    // and 29.
    for (std::size_t i = 1; i < g.size(); ++i) {
        if (g[i].code < 10 || g[i].code > 18) continue;
        double x = (parseReal(g[i].value) - base[0]) * scale[0];
        double y = 0, z = 0;
        std::size_t yi = 0, zi = 0;
        // Y is used only when it directly follows X with code plus 10, and Z only when it directly
        // follows that Y with code plus 20. A lone X is still turned, with y taken as 0.
        if (i + 1 < g.size() && g[i + 1].code == g[i].code + 10) yi = i + 1;
        if (yi && yi + 1 < g.size() && g[yi + 1].code == g[i].code + 20) zi = yi + 1;
        if (yi) y = (parseReal(g[yi].value) - base[1]) * scale[1];
        if (zi) z = (parseReal(g[zi].value) - base[2]) * scale[2];
        g[i].value = num(x * c - y * s + at[0]);
        if (yi) g[yi].value = num(x * s + y * c + at[1]);
        // Z is scaled and moved but not rotated, since the rotation is about the Z axis.
        if (zi) g[zi].value = num(z + at[2]);
        // Continues after the last group of this point, so its Y and Z are not visited again.
        i = zi ? zi : yi ? yi : i;
    }
    std::string kind = entity.kind();
    // The radius is scaled by the absolute X scale only, so a mirrored or non-uniform placement
    // still leaves a circle or arc with a positive radius.
    if (kind == "CIRCLE" || kind == "ARC")
        for (auto& pair : g)
            if (pair.code == 40) pair.value = num(parseReal(pair.value) * std::fabs(scale[0]));
    // Angle groups are in degrees and get the rotation added: the start and end angles 50 and 51
    // of an ARC, and the rotation 50 of TEXT, ATTDEF and INSERT.
    if (rotationDegrees != 0)
        for (auto& pair : g)
            if ((kind == "ARC" && (pair.code == 50 || pair.code == 51)) ||
                ((kind == "TEXT" || kind == "ATTDEF" || kind == "INSERT") && pair.code == 50))
                pair.value = num(parseReal(pair.value) + rotationDegrees);
}

// The characters are cast to unsigned char because std::isspace is undefined for negative char
// values.
std::string_view trimBlanks(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    return t;
}

// std::from_chars rejects a leading '+', so one '+' is dropped first unless a '-' follows it
// ("+-1" fails). The whole trimmed text must be used: " +2.5 " gives 2.5, but "2.5x" and "" fail.
bool parseCoordinate(std::string_view t, double& out) {
    t = trimBlanks(t);
    if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

// "x,y" or "x,y,z", as a user types a point on the command line.
bool parsePoint(const std::string& text, double point[3]) {
    std::string_view rest(text);
    int count = 0;
    // A two-coordinate point gets Z of 0.
    point[2] = 0.0;
    while (count < 3) {
        const std::size_t comma = rest.find(',');
        if (!parseCoordinate(rest.substr(0, comma), point[count])) return false;
        ++count;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        // A fourth coordinate fails the whole point: "1,2,3,4" stops here. A trailing comma fails
        // as well, because the empty part after it does not parse.
        if (count == 3) return false;
    }
    // A single number such as "5" is not a point.
    return count >= 2;
}

}  // namespace

SimHost::SimHost(SimDrawing drawing, SimHostOptions options, Logger log)
    : drawing_(std::move(drawing)),
      options_(options),
      log_(std::move(log)),
      modal_(options.modal),
      windowState_(options.windowState) {
    // USERS1 to USERS5 (empty strings) and USERI1 to USERI5 (integers 0) are the only entries of
    // variables_. Their variant alternative fixes the type each one accepts from then on.
    for (int i = 1; i <= 5; ++i) {
        variables_["USERS" + std::to_string(i)] = std::string();
        variables_["USERI" + std::to_string(i)] = std::int32_t{0};
    }
    // The setter handed to scripts writes only existing variables and only with a value of the
    // same variant alternative; anything else returns false and changes nothing.
    ScriptVariables variables{
        [this](const std::string& name) { return scriptVariable(name); },
        [this](const std::string& name, const SysValue& value) {
            auto it = variables_.find(upper(name));
            if (it == variables_.end() || it->second.index() != value.index()) return false;
            it->second = value;
            return true;
        }};
    ScriptOptions scriptOptions{options.itemListEncoding, options.decimalSeparator, options.earlyFlag,
                                options.scriptLimits};
    scripts_ = std::make_unique<SimScripts>(drawing_, std::move(variables), scriptOptions,
                                            [this](const std::string& text) {
                                                // Script output is gathered in console_ and logged
                                                // one line at a time. Empty lines are dropped, and a
                                                // last line without '\n' waits until flushConsole.
                                                console_ += text;
                                                for (std::size_t end; (end = console_.find('\n')) != std::string::npos;) {
                                                    if (end > 0) log_(json{{"console", console_.substr(0, end)}});
                                                    console_.erase(0, end + 1);
                                                }
                                            });
}

SimHost::~SimHost() = default;

// Logs whatever partial line a script left behind, so its output is not held back until the next
// script prints.
void SimHost::flushConsole() {
    if (!console_.empty()) log_(json{{"console", console_}});
    console_.clear();
}

// Not ready while any item is queued, or until notReadyUntil_ passes after a step. Its default
// value lies in the past, so a fresh host is ready.
bool SimHost::ready() const { return queue_.empty() && std::chrono::steady_clock::now() >= notReadyUntil_; }

// Gives scripts the same values as doc.getSystemVariable. An unknown name throws inside
// systemVariable and becomes nullopt here; integers are narrowed to 32 bits.
std::optional<SysValue> SimHost::scriptVariable(const std::string& name) const {
    try {
        const json value = systemVariable(name);
        if (value.is_number_integer()) return static_cast<std::int32_t>(value.get<std::int64_t>());
        return value.get<std::string>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SimHost::note(const std::string& text) { log_(json{{"note", text}}); }

// The callback runs before the note is logged, so anything it logs comes first.
void SimHost::setModal(bool modal) {
    modal_ = modal;
    if (onModalChange) onModalChange(modal);
    note(modal ? "modal dialog shown" : "modal dialog closed");
}

// id is taken as soon as the line parses, so a failing handler still answers with the request's
// id; a line that does not parse answers with no id. The delay is applied before logging and
// dispatch.
std::string SimHost::answer(std::string_view requestLine) {
    std::optional<std::int64_t> id;
    try {
        HostRequest request = parseHostRequest(requestLine);
        id = request.id;
        if (options_.answerDelay.count() > 0) std::this_thread::sleep_for(options_.answerDelay);
        log_(json{{"call", request.op}, {"target", request.target}, {"args", request.args}});
        return makeAnswer(request.id, dispatch(request));
    } catch (const std::exception& e) {
        log_(json{{"error", e.what()}});
        return makeErrorAnswer(id, e.what());
    }
}

// Routes on the operation prefix. Handlers that take no object of their own check that the target
// is the matching fixed SimObject before doing anything.
json SimHost::dispatch(const HostRequest& request) {
    const std::string& op = request.op;
    if (op.starts_with("app.")) return applicationCall(request);
    if (op.starts_with("doc.")) {
        if (request.target != kDocumentObject) throw SimError("no such document");
        return documentCall(request);
    }
    // A collection operation other than itemCount and item falls through the later checks to the
    // unknown-operation error.
    if (op.starts_with("collection.")) {
        bool layers = request.target == kLayerCollectionObject;
        if (!layers && request.target != kBlockCollectionObject) throw SimError("no such collection");
        std::size_t count = layers ? drawing_.layers.size() : drawing_.blocks.size();
        if (op == "collection.itemCount") return static_cast<std::int32_t>(count);
        if (op == "collection.item") {
            std::int32_t index = intArg(request, 0);
            // Both negative indexes and indexes at or past the count are refused; the index is a
            // position in the drawing's vector, not a handle.
            if (index < 0 || static_cast<std::size_t>(index) >= count) throw SimError("index out of range");
            if (layers) return object(drawing_.layers[static_cast<std::size_t>(index)].handle, "layer");
            return object(drawing_.blocks[static_cast<std::size_t>(index)].handle, "block");
        }
    }
    if (op.starts_with("layer.")) return layerCall(request);
    if (op == "block.blockName") {
        for (const auto& block : drawing_.blocks)
            if (block.handle == request.target) return block.name;
        throw SimError("no such block");
    }
    if (op == "space.insertReference") {
        if (request.target != kSpaceObject) throw SimError("no such space");
        return insertReference(request);
    }
    if (op.starts_with("reference.")) return referenceCall(request);
    if (op.starts_with("selection.")) {
        if (request.target != kSelectionObject) throw SimError("no such selection");
        return selectionCall(request);
    }
    if (op == "state.isHostReady") {
        if (request.target != kStateObject) throw SimError("no such state object");
        return ready();
    }
    if (op == "sim.setModal") {
        setModal(boolArg(request, 0));
        return nullptr;
    }
    // Lists every model space entity in order with its handle, kind and group 2 value (the block
    // name for an INSERT).
    if (op == "sim.modelSpace") {
        json entities = json::array();
        for (const auto& e : drawing_.modelSpace)
            entities.push_back({{"handle", e.handle}, {"kind", e.kind()}, {"name", e.value(2)}});
        return entities;
    }
    throw SimError("unknown operation " + op);
}

json SimHost::applicationCall(const HostRequest& request) {
    const std::string& op = request.op;
    // app.connect is answered whatever the target; every other application call requires the
    // application object.
    if (op == "app.connect") return object(kApplicationObject, "application");
    if (request.target != kApplicationObject) throw SimError("no such application");
    if (op == "app.currentDocument") return object(kDocumentObject, "document");
    if (op == "app.getWindowState") return windowState_;
    if (op == "app.setWindowState") {
        windowState_ = intArg(request, 0);
        return nullptr;
    }
    if (op == "app.getHostState") return object(kStateObject, "state");
    if (op == "app.getMainWindowHandle") return options_.windowHandle;
    throw SimError("unknown operation " + op);
}

json SimHost::documentCall(const HostRequest& request) {
    const std::string& op = request.op;
    if (op == "doc.insertionSpace") return object(kSpaceObject, "space");
    if (op == "doc.blockCollection") return object(kBlockCollectionObject, "collection");
    if (op == "doc.layerCollection") return object(kLayerCollectionObject, "collection");
    if (op == "doc.selectionObject") return object(kSelectionObject, "selection");
    if (op == "doc.documentFullName") return drawing_.fullName;
    if (op == "doc.getSystemVariable") return systemVariable(stringArg(request, 0));
    if (op == "doc.setSystemVariable") {
        setSystemVariable(stringArg(request, 0), requestArg(request, 1));
        return nullptr;
    }
    // Queuing only: nothing is typed until step takes the item. The queue is capped at
    // maxQueuedCommands, and a full queue fails the request.
    if (op == "doc.sendCommand") {
        if (queue_.size() >= options_.maxQueuedCommands) throw SimError("the command line is full");
        queue_.push_back({stringArg(request, 0), 0});
        return nullptr;
    }
    if (op == "doc.writeBlock") {
        // The second argument must be the selection object; the entities written come from
        // selection_, not from that argument.
        if (handleArg(request, 1, "object") != kSelectionObject) throw SimError("no such selection");
        writeBlock(stringArg(request, 0));
        return nullptr;
    }
    throw SimError("unknown operation " + op);
}

json SimHost::layerCall(const HostRequest& request) {
    auto layer = std::find_if(drawing_.layers.begin(), drawing_.layers.end(),
                              [&](const SimLayer& l) { return l.handle == request.target; });
    if (layer == drawing_.layers.end()) throw SimError("no such layer");
    const std::string& op = request.op;
    // A negative color marks a layer that is off, so the index is reported as the absolute value:
    // color -7 gives colorIndex 7 and hiddenStateB true.
    if (op == "layer.colorIndex") return std::abs(layer->color);
    if (op == "layer.hiddenStateA") return (layer->flags & 1) != 0;  // frozen
    if (op == "layer.linetypeName") return layer->linetype;
    if (op == "layer.hiddenStateB") return layer->color < 0;  // off
    if (op == "layer.layerName") return layer->name;
    throw SimError("unknown operation " + op);
}

// A null first argument places the reference at the origin; otherwise it must be an object whose
// "point" is an array of exactly three numbers.
json SimHost::insertReference(const HostRequest& request) {
    double point[3] = {0, 0, 0};
    const json& where = requestArg(request, 0);
    if (!where.is_null()) {
        const json* p = where.is_object() && where.contains("point") ? &where["point"] : nullptr;
        if (!p || !p->is_array() || p->size() != 3) throw SimError("the insertion point is not a point");
        for (int k = 0; k < 3; ++k) {
            if (!(*p)[k].is_number()) throw SimError("the insertion point is not a point");
            point[k] = (*p)[k].get<double>();
        }
    }
    std::string name = stringArg(request, 1);
    double scale[3] = {numberArg(request, 2), numberArg(request, 3), numberArg(request, 4)};
    double rotation = numberArg(request, 5);
    // insertBlock appends the new INSERT to model space, so findModelEntity finds it; scale and
    // rotation are then set on it in groups 41 to 43 and 50.
    std::int64_t handle = insertBlock(name, point);
    SimEntity* reference = drawing_.findModelEntity(handle);
    reference->set(41, num(scale[0]));
    reference->set(42, num(scale[1]));
    reference->set(43, num(scale[2]));
    // The rotation arrives in radians and is stored in degrees: pi/2 becomes 90.
    reference->set(50, num(rotation * 180.0 / std::numbers::pi));
    return object(handle, "reference");
}

json SimHost::referenceCall(const HostRequest& request) {
    // Every reference operation requires the target to be an entity in model space.
    SimEntity* reference = drawing_.findModelEntity(request.target);
    if (!reference) throw SimError("the reference is not in the drawing");
    const std::string& op = request.op;
    if (op == "reference.deleteReference") {
        eraseModelEntity(request.target);
        return nullptr;
    }
    if (op == "reference.discardCopiedReference") {
        // Removed once the commands sent before it have been worked through,
        // so a queued copy still finds it.
        if (queue_.empty()) eraseModelEntity(request.target);
        else queue_.push_back({"", request.target});
        return nullptr;
    }
    if (op == "reference.explodeReference") {
        if (reference->kind() != "INSERT") throw SimError("the object is not a block reference");
        // Only INSERT entities can be exploded. The new entities' handles are returned, and the
        // reference itself stays in the drawing.
        return json{{"entities", explode(request.target)}};
    }
    throw SimError("unknown operation " + op);
}

json SimHost::selectionCall(const HostRequest& request) {
    const std::string& op = request.op;
    if (op == "selection.clearSelection") {
        selection_.clear();
        return nullptr;
    }
    if (op == "selection.addToSelection") {
        std::int64_t handle = handleArg(request, 0, "entity");
        if (!drawing_.findModelEntity(handle)) throw SimError("the entity is not in the drawing");
        // selection_ keeps handles in the order added, without duplicates.
        if (std::find(selection_.begin(), selection_.end(), handle) == selection_.end()) selection_.push_back(handle);
        return nullptr;
    }
    if (op == "selection.eraseSelected") {
        // A copy is walked because eraseModelEntity also removes each handle from selection_ while
        // the loop runs.
        std::vector<std::int64_t> selected = selection_;
        for (std::int64_t handle : selected) eraseModelEntity(handle);
        return nullptr;
    }
    throw SimError("unknown operation " + op);
}

json SimHost::systemVariable(const std::string& name) const {
    std::string key = upper(name);
    // DWGNAME, DWGPREFIX and CMDACTIVE are computed each time and are not in variables_, so
    // setSystemVariable refuses them. Appending "" makes DWGPREFIX end in a separator:
    // "C:/a/b.dwg" gives "b.dwg" and "C:/a/".
    if (key == "DWGNAME") return utf8OfPath(pathFromUtf8(drawing_.fullName).filename());
    if (key == "DWGPREFIX") return utf8OfPath(pathFromUtf8(drawing_.fullName).parent_path() / "");
    // CMDACTIVE is 1 exactly while ready() is false.
    if (key == "CMDACTIVE") return ready() ? 0 : 1;
    auto it = variables_.find(key);
    if (it == variables_.end()) throw SimError("unknown system variable " + name);
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
    return std::get<std::string>(it->second);
}

void SimHost::setSystemVariable(const std::string& name, const json& value) {
    std::string key = upper(name);
    auto it = variables_.find(key);
    if (it == variables_.end()) throw SimError("unknown or read-only system variable " + name);
    // The stored alternative decides the accepted JSON type. Integers must fit in 32 bits, so
    // 3000000000 is refused; a real or a string is refused for an integer variable.
    if (std::holds_alternative<std::int32_t>(it->second)) {
        if (!value.is_number_integer()) throw SimError(name + " takes an integer");
        auto v = value.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) throw SimError(name + " takes a 32-bit integer");
        it->second = static_cast<std::int32_t>(v);
    } else {
        if (!value.is_string()) throw SimError(name + " takes a string");
        it->second = value.get<std::string>();
    }
}

// The path must be absolute. Selected handles no longer in model space are skipped, and if none
// remain nothing is written.
void SimHost::writeBlock(const std::string& fileName) {
    const fs::path file = pathFromUtf8(fileName);
    if (!file.is_absolute()) throw SimError("the block file name is not a full file name");
    std::vector<const SimEntity*> entities;
    for (std::int64_t handle : selection_)
        if (const SimEntity* e = drawing_.findModelEntity(handle)) entities.push_back(e);
    if (entities.empty()) throw SimError("nothing selected");
    // The kept entities are taken out with extractDrawing into a drawing of their own and written
    // as DXF text; a failed atomic write becomes an error answer.
    std::string dxf = writeDxf(extractDrawing(drawing_, entities));
    if (!writeFileAtomically(file, dxf)) throw SimError("cannot write " + fileName);
    note("wrote " + std::to_string(entities.size()) + " entities to " + fileName);
}

// Handles exactly one queued item per call. A discard item erases its reference only if it still
// exists, since a queued command may already have removed it.
bool SimHost::step() {
    if (queue_.empty()) return false;
    Queued item = std::move(queue_.front());
    queue_.pop_front();
    if (item.discardHandle) {
        if (drawing_.findModelEntity(item.discardHandle)) eraseModelEntity(item.discardHandle);
    } else {
        // scripts_->completeFiles() is called before each command string is typed, but not for
        // discard items.
        scripts_->completeFiles();
        processInput(item.input);
    }
    // The not-ready window starts after every item, discards included.
    if (options_.notReadyAfterCommand.count() > 0)
        notReadyUntil_ = std::chrono::steady_clock::now() + options_.notReadyAfterCommand;
    return true;
}

// The command line as typed input: CR, LF and a space each end an answer,
// except inside double quotes, which are not part of it.
void SimHost::processInput(const std::string& text) {
    // Text left over from an earlier step comes first, so a command sent in pieces over several
    // sendCommand calls is read as one.
    const std::string input = pendingInput_ + text;
    pendingInput_.clear();
    std::string answer;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != '\r' && c != '\n' && c != ' ')) {
            answer += c;
            continue;
        }
        // Each leading ^C pair cancels any prompt before the answer is handled: "^C^CINSERT "
        // clears the prompt and then starts INSERT.
        while (answer.starts_with("^C")) {
            prompt_ = Prompt::None;
            answer.erase(0, 2);
        }
        // Empty answers, such as the second of two blanks, are passed on too; CopySelect needs
        // them to end the selection.
        processAnswer(answer);
        answer.clear();
        start = i + 1;
    }
    // Typed without Enter: it waits on the command line, except the cancel
    // keys, which act at once.
    std::string rest = input.substr(start);
    // The leftover is raw text since the last terminator, quotes included, so the next call parses
    // it again from the start.
    while (rest.starts_with("^C")) {
        if (prompt_ != Prompt::None) note("command cancelled");
        prompt_ = Prompt::None;
        rest.erase(0, 2);
    }
    pendingInput_ = rest;
}

// Each answer is consumed by the current prompt; the prompts that take one answer go back to None
// before acting, so a failure does not leave them waiting.
void SimHost::processAnswer(const std::string& answer) {
    log_(json{{"answer", answer}});
    switch (prompt_) {
        case Prompt::None:
            // Without a prompt, an empty answer does nothing.
            if (answer.empty()) return;
            runCommand(answer);
            return;
        case Prompt::InsertName:
            prompt_ = Prompt::None;
            try {
                double origin[3] = {0, 0, 0};
                insertBlock(answer, origin);  // the user places it at the origin
            } catch (const std::exception& e) {
                note(std::string("-insert: ") + e.what());
            }
            return;
        case Prompt::CopySelect:
            // An empty answer ends the selection. "L" adds the last model space entity, and adding
            // it twice puts it on the clipboard twice.
            if (answer.empty()) {
                prompt_ = Prompt::CopyBase;
            } else if (upper(answer) == "L") {
                if (drawing_.modelSpace.empty()) note("copybase: no last object");
                else copySelection_.push_back(drawing_.modelSpace.back().handle);
            } else {
                note("copybase: not an object selection: " + answer);
            }
            return;
        case Prompt::CopyBase: {
            prompt_ = Prompt::None;
            double base[3];
            // A bad point cancels COPYBASE and leaves the previous clipboard as it was.
            if (!parsePoint(answer, base)) {
                note("copybase: not a point: " + answer);
                return;
            }
            // Entities are copied by value at this point, so erasing or changing them later does
            // not change the clipboard; handles already gone are skipped.
            clipboard_.clear();
            for (std::int64_t handle : copySelection_)
                if (const SimEntity* e = drawing_.findModelEntity(handle)) clipboard_.push_back(*e);
            std::copy(base, base + 3, clipboardBase_);
            note("copybase: " + std::to_string(clipboard_.size()) + " objects on the clipboard");
            return;
        }
        case Prompt::LspOption:
            // "L" is the only option; it leads to the file-name prompt.
            prompt_ = upper(answer) == "L" ? Prompt::LspFile : Prompt::None;
            if (prompt_ == Prompt::None) note("LSP: unknown option " + answer);
            return;
        case Prompt::LspFile:
            prompt_ = Prompt::None;
            loadLisp(answer);
            return;
    }
}

void SimHost::runCommand(const std::string& command) {
    log_(json{{"command", command}});
    // Built-in command names match regardless of ASCII case, while the script lookup gets the
    // command as typed.
    std::string name = upper(command);
    if (name == "-INSERT" || name == "INSERT") {
        prompt_ = Prompt::InsertName;
    } else if (name == "COPYBASE") {
        copySelection_.clear();
        prompt_ = Prompt::CopySelect;
    } else if (name == "PASTECLIP") {
        double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
        // Each pasted copy gets a new handle and is moved so the clipboard base lands on the
        // origin, unscaled and unturned: with base (5,5,0), a point at (6,7) is pasted at (1,2).
        for (SimEntity copy : clipboard_) {
            copy.handle = drawing_.newHandle();
            placeEntity(copy, clipboardBase_, zero, one, 0);  // the user places it at the origin
            drawing_.modelSpace.push_back(std::move(copy));
        }
        note("pasteclip: " + std::to_string(clipboard_.size()) + " objects pasted");
    } else if (name == "LSP") {
        prompt_ = Prompt::LspOption;
    } else if (scripts_->defines(command)) {
        const auto error = scripts_->run(command);
        flushConsole();
        if (error) {
            log_(json{{"console", "; error: " + *error}});
            note(command + ": error: " + *error + " (" + std::to_string(scripts_->openFiles()) +
                 " files left open)");
        }
    } else {
        note("unknown command " + command + " ignored");
    }
}

void SimHost::loadLisp(const std::string& fileName) {
    // The host's strings are UTF-8; a path is made from them as UTF-8 everywhere.
    const fs::path file = pathFromUtf8(fileName);
    // The filesystem checks take an error_code, so a bad path becomes a note instead of an
    // exception.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        note("LSP: file not found: " + fileName);
        return;
    }
    if (fs::file_size(file, ec) > kMaxLispBytes) {
        note("LSP: file too large: " + fileName);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // Read in binary so the script text reaches the interpreter byte for byte.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto error = scripts_->load(text);
    // The console is flushed before the outcome note, so the script's output is logged before it.
    flushConsole();
    if (error) {
        note("LSP: error in " + fileName + ": " + *error);
        return;
    }
    note("LSP: loaded " + fileName);
}

SimBlock& SimHost::resolveBlock(const std::string& nameOrFile) {
    if (!looksLikeFile(nameOrFile)) {
        SimBlock* block = drawing_.findBlock(nameOrFile);
        // Names starting with '*' are refused even when such a block exists.
        if (!block || nameOrFile.starts_with("*")) throw SimError("unknown block \"" + nameOrFile + "\"");
        return *block;
    }
    const fs::path file = pathFromUtf8(nameOrFile);
    // A file's block is named after its stem: "C:/x/door.dwg" gives "door". When a block of that
    // name already exists it is reused and the file is not read.
    std::string name = utf8OfPath(file.stem());
    if (SimBlock* block = drawing_.findBlock(name)) return *block;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw SimError("no drawing file " + nameOrFile);
    SimBlock block;
    block.handle = drawing_.newHandle();
    block.name = name;
    block.entities = loadFileEntities(file, drawing_);
    drawing_.blocks.push_back(std::move(block));
    // The returned reference points into drawing_.blocks and stays valid only until that vector
    // grows again.
    return drawing_.blocks.back();
}

std::int64_t SimHost::insertBlock(const std::string& nameOrFile, const double point[3]) {
    SimBlock& block = resolveBlock(nameOrFile);
    SimEntity reference;
    reference.handle = drawing_.newHandle();
    // The reference goes on layer "0" and carries only the block name and the insertion point;
    // scale and rotation groups are left to the caller.
    reference.groups = {{0, "INSERT"}, {8, "0"}, {2, block.name}, {10, num(point[0])}, {20, num(point[1])},
                        {30, num(point[2])}};
    drawing_.modelSpace.push_back(std::move(reference));
    note("inserted a reference of \"" + block.name + "\"");
    return drawing_.modelSpace.back().handle;
}

std::vector<std::int64_t> SimHost::explode(std::int64_t handle) {
    // The reference is copied because pushing the exploded parts into modelSpace can move its
    // storage.
    SimEntity reference = *drawing_.findModelEntity(handle);
    SimBlock* block = drawing_.findBlock(reference.value(2));
    if (!block) throw SimError("the reference's block is gone");
    double at[3] = {reference.number(10), reference.number(20), reference.number(30)};
    double scale[3] = {reference.number(41, 1), reference.number(42, 1), reference.number(43, 1)};
    // The block's entities are copied, each gets a new handle, and each is placed from the block
    // base by the reference's point, scales (default 1) and rotation in degrees.
    std::vector<SimEntity> parts = block->entities;
    std::vector<std::int64_t> handles;
    for (SimEntity& part : parts) {
        part.handle = drawing_.newHandle();
        placeEntity(part, block->base, at, scale, reference.number(50));
        handles.push_back(part.handle);
        drawing_.modelSpace.push_back(std::move(part));
    }
    return handles;
}

// Removes every model space entity with this handle and drops it from the selection; an unknown
// handle changes nothing.
void SimHost::eraseModelEntity(std::int64_t handle) {
    auto& space = drawing_.modelSpace;
    space.erase(std::remove_if(space.begin(), space.end(), [&](const SimEntity& e) { return e.handle == handle; }),
                space.end());
    selection_.erase(std::remove(selection_.begin(), selection_.end(), handle), selection_.end());
}

}  // namespace velmora::sim
