/*
 * Implements a small Lisp interpreter for the simulated host's scripts. Reader turns source text
 * into Values built from Machine's factories, and Machine evaluates them against one global symbol
 * table, binding function parameters, locals and foreach variables dynamically through Binding,
 * which restores the old values when a scope ends. Steps, nesting depth, live conses and string
 * bytes are all bounded by Limits, with the counters reset by startRun at each load or call. A
 * failing list evaluation runs the script's *error* handler once through fail and then leaves as
 * Unwinding, so outer levels pass it on without reporting it again.
 */
#include "host/sim/sim_lisp.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace velmora::sim::lisp {

// Releases a chain of conses without recursion: each child this cell solely owns is moved onto a
// local stack, so when a popped cell is destroyed its children are already gone, and a long list
// does not nest one destructor call per cell.
Cons::~Cons() {
    --heap->conses;
    std::vector<std::shared_ptr<Cons>> pending;
    auto take = [&](std::shared_ptr<Cons>& p) {
        if (p && p.use_count() == 1) pending.push_back(std::move(p));
    };
    take(car.cons);
    take(cdr.cons);
    while (!pending.empty()) {
        std::shared_ptr<Cons> cell = std::move(pending.back());
        pending.pop_back();
        take(cell->car.cons);
        take(cell->cdr.cons);
    }
}

namespace {

// An error already reported to *error*, on its way out.
class Unwinding : public Error {
public:
    using Error::Error;
};

// Deepest nesting of lists and quotes the reader accepts.
constexpr int kMaxReadDepth = 1000;
// Extra evaluation depth granted while the *error* handler runs, so it can still run after a stack
// overflow.
constexpr int kErrorHandlerDepth = 100;
// Steps left to the *error* handler.
constexpr std::uint64_t kErrorHandlerSteps = 1'000'000;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Keeps the low 32 bits as a signed value: 2147483648 becomes -2147483648.
std::int64_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

bool isNumber(const Value& v) { return v.type == Type::Int || v.type == Type::Real; }
double asReal(const Value& v) { return v.type == Type::Int ? static_cast<double>(v.number) : v.real; }

// The message names the failed predicate and shows the value in its quoted printed form.
[[noreturn]] void badType(const char* what, const Value& v) {
    throw Error(std::string("bad argument type: ") + what + ": " + printed(v, true));
}

class Reader {
public:
    Reader(Machine& machine, std::string_view text) : m_(machine), t_(text) {}

    // Reads forms until only blanks and comments remain; a ')' at top level is refused.
    std::vector<Value> all() {
        std::vector<Value> forms;
        for (skip(); i_ < t_.size(); skip()) {
            if (t_[i_] == ')') throw Error("extra right paren on input");
            forms.push_back(form(0));
        }
        return forms;
    }

private:
    void skip() {
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == ';') {
                // ";|" opens a block comment closed by "|;"; an unclosed one runs to the end of
                // the text. A plain ';' runs to the end of the line.
                if (i_ + 1 < t_.size() && t_[i_ + 1] == '|') {
                    const std::size_t end = t_.find("|;", i_ + 2);
                    i_ = end == std::string_view::npos ? t_.size() : end + 2;
                } else {
                    while (i_ < t_.size() && t_[i_] != '\n' && t_[i_] != '\r') ++i_;
                }
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                ++i_;
            } else {
                return;
            }
        }
    }

    // depth grows with each list and quote, so both count toward kMaxReadDepth. 'x reads as (QUOTE
    // x).
    Value form(int depth) {
        if (depth > kMaxReadDepth) throw Error("malformed list on input: nested too deeply");
        skip();
        if (i_ >= t_.size()) throw Error("malformed list on input");
        const char c = t_[i_];
        if (c == '(') {
            ++i_;
            return listRest(depth);
        }
        if (c == '\'') {
            ++i_;
            return m_.list({m_.symbol("QUOTE"), form(depth + 1)});
        }
        if (c == '"') return string();
        return atom();
    }

    Value listRest(int depth) {
        std::vector<Value> elements;
        Value tail;
        for (;;) {
            skip();
            if (i_ >= t_.size()) throw Error("malformed list on input");
            if (t_[i_] == ')') {
                ++i_;
                break;
            }
            // A '.' starts a dotted tail only after at least one element and before a delimiter:
            // "(a . b)" is one cons, while ".5" is read as a number.
            if (t_[i_] == '.' && i_ + 1 < t_.size() && isDelimiter(t_[i_ + 1]) && !elements.empty()) {
                ++i_;
                tail = form(depth + 1);
                skip();
                // Exactly one form may follow the dot before ')'.
                if (i_ >= t_.size() || t_[i_] != ')') throw Error("malformed dotted pair on input");
                ++i_;
                break;
            }
            elements.push_back(form(depth + 1));
        }
        Value result = tail;
        // The list is built from the back, so the last element's cdr is the dotted tail, or nil.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) result = m_.cons(std::move(*it), result);
        return result;
    }

    // '.' is not a delimiter, so it can stay inside numbers and symbols.
    static bool isDelimiter(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')' || c == '"' || c == ';' ||
               c == '\'';
    }

    Value string() {
        std::string out;
        for (++i_; i_ < t_.size(); ++i_) {
            char c = t_[i_];
            if (c == '"') {
                ++i_;
                return m_.string(std::move(out));
            }
            // \n, \r, \t and \e are translated, up to three octal digits give one byte ("\101"
            // gives 'A'), and any other escaped character stands for itself, as in \".
            if (c == '\\' && i_ + 1 < t_.size()) {
                c = t_[++i_];
                switch (c) {
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'e': out += '\x1B'; break;
                    default:
                        if (c >= '0' && c <= '7') {
                            int code = 0;
                            for (int k = 0; k < 3 && i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '7'; ++k, ++i_)
                                code = code * 8 + (t_[i_] - '0');
                            // The digit loop stops one past the last digit; stepping back lets the
                            // outer loop's increment land there.
                            --i_;
                            out += static_cast<char>(code);
                        } else {
                            out += c;
                        }
                }
                continue;
            }
            out += c;
        }
        // Reached when the text ends before a closing quote.
        throw Error("malformed string on input");
    }

    Value atom() {
        const std::size_t start = i_;
        while (i_ < t_.size() && !isDelimiter(t_[i_])) ++i_;
        const std::string_view token = t_.substr(start, i_ - start);
        // A token is tried as a number first; otherwise it becomes an upper-cased symbol, and NIL
        // reads as the empty Value.
        if (auto number = parseNumber(token)) return *number;
        const std::string name = upper(token);
        if (name == "NIL") return {};
        return m_.symbol(name);
    }

    std::optional<Value> parseNumber(std::string_view token) const {
        std::string_view digits = token;
        // After an optional sign a number must start with a digit or '.'; "-x" and "+-5" become
        // symbols.
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
        if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.'))
            return std::nullopt;
        std::int64_t whole = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        // Whole tokens of digits up to INT32_MAX are integers with the sign applied afterwards:
        // "-7" gives -7, but "3000000000" and "-2147483648" are read as reals.
        if (ec == std::errc() && end == digits.data() + digits.size() && whole <= INT32_MAX)
            return m_.integer(token[0] == '-' ? -whole : whole);
        std::string plain(token[0] == '+' ? token.substr(1) : token);
        double real = 0;
        auto [rend, rec] = std::from_chars(plain.data(), plain.data() + plain.size(), real);
        if (rend == plain.data() + plain.size() && (rec == std::errc() || rec == std::errc::result_out_of_range))
            return m_.real(real);
        return std::nullopt;
    }

    Machine& m_;
    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

// Only symbols and strings have text; every other type gives the shared empty string.
const std::string& Value::str() const {
    static const std::string empty;
    return text ? text->value : empty;
}

std::vector<Value> read(Machine& machine, std::string_view text) { return Reader(machine, text).all(); }

std::vector<Value> items(const Value& list) {
    std::vector<Value> out;
    // Collects the cars of the proper part of a list; a dotted tail is dropped, and a non-list
    // gives no items.
    for (const Value* v = &list; v->type == Type::List; v = &v->cons->cdr) out.push_back(v->cons->car);
    return out;
}

// A dynamic binding of a symbol, undone when the scope ends.
struct Machine::Binding {
    std::unordered_map<std::string, Value>& globals;
    // Each entry keeps the value a name had before binding, or nullopt when it was unbound.
    std::vector<std::pair<std::string, std::optional<Value>>> saved;
    ~Binding() {
        // Restoring in reverse order means a name bound twice in one scope ends with its oldest
        // value.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) globals[it->first] = std::move(*it->second);
            else globals.erase(it->first);
        }
    }
    void bind(const std::string& name, Value value) {
        auto found = globals.find(name);
        saved.emplace_back(name, found == globals.end() ? std::nullopt : std::optional<Value>(found->second));
        globals[name] = std::move(value);
    }
};

Machine::Machine(Limits limits) : limits_(limits), heap_(std::make_unique<Heap>(Heap{limits_})) {
    // T is bound to the truth symbol before the built-in functions are added.
    globals_["T"] = truth();
    addCoreFunctions();
    addListFunctions();
    addNumberFunctions();
    addStringFunctions();
}

// Drops every global Value, with the conses and strings counted on the heap, in the destructor
// body, which runs before any member is destroyed.
Machine::~Machine() { globals_.clear(); }

void Machine::define(const std::string& name, Builtin function) {
    Value v;
    v.type = Type::Subr;
    v.function = std::make_shared<const Function>(Function{name, std::move(function), {}, {}, {}});
    globals_[name] = std::move(v);
}

Value Machine::global(const std::string& name) const {
    auto it = globals_.find(name);
    return it == globals_.end() ? Value{} : it->second;
}

void Machine::setGlobal(const std::string& name, Value value) { globals_[name] = std::move(value); }

// Every integer made here is wrapped to 32 bits.
Value Machine::integer(std::int64_t v) const {
    Value out;
    out.type = Type::Int;
    out.number = wrap32(v);
    return out;
}

Value Machine::real(double v) const {
    Value out;
    out.type = Type::Real;
    out.real = v;
    return out;
}

Value Machine::string(std::string text) {
    // Both the length of this string and the running total of string bytes on the heap are
    // limited; the heap is handed to Text with the string.
    if (text.size() > limits_.stringLength) throw Error("string too long");
    if (heap_->bytes + text.size() > limits_.stringBytes) throw Error("insufficient string space");
    Value out;
    out.type = Type::Str;
    out.text = std::make_shared<const Text>(std::move(text), heap_.get());
    return out;
}

Value Machine::symbol(std::string_view name) const {
    Value out;
    out.type = Type::Sym;
    // Symbols pass no heap, so their names do not count against the string limit.
    out.text = std::make_shared<const Text>(upper(name), nullptr);
    return out;
}

Value Machine::cons(Value car, Value cdr) {
    // Limits the number of live conses; Cons's destructor lowers the count again.
    if (heap_->conses >= limits_.conses) throw Error("insufficient node space");
    Value out;
    out.type = Type::List;
    out.cons = std::make_shared<Cons>(std::move(car), std::move(cdr), heap_.get());
    return out;
}

Value Machine::list(std::vector<Value> elements) {
    Value result;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) result = cons(std::move(*it), std::move(result));
    return result;
}

Value Machine::truth() {
    Value out;
    out.type = Type::Sym;
    out.text = std::make_shared<const Text>("T", nullptr);
    return out;
}

Value Machine::special(Type type, std::int64_t number) {
    Value out;
    out.type = type;
    out.number = number;
    return out;
}

// NaN and infinities get fixed texts. Otherwise the shortest fixed text that reads back as the
// same double is used when it has at most precision decimals, else the value is rounded to
// precision decimals; trailing zeros and a bare point are then dropped. At precision 6, 1.0/3
// gives "0.333333" and -0.0000001 gives "-0.000000", then "-0.", then "0".
std::string Machine::realText(double value, int precision, char separator) {
    if (std::isnan(value)) return "-1.#IND";
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (precision < 0) precision = 0;
    char buffer[400];
    // The shortest text that reads back as the same double, when it has
    // no more decimals than asked; else rounded to `precision` decimals.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    const std::size_t point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 > static_cast<std::size_t>(precision)) {
        auto [fend, fec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
        text.assign(buffer, fec == std::errc() ? fend : buffer);
    }
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

// Reals always show a decimal separator: 3.0 prints as "3.0".
std::string printed(const Value& v, bool quoted, char separator, int depth) {
    switch (v.type) {
        case Type::Nil: return "nil";
        case Type::Int: return std::to_string(v.number);
        case Type::Real: {
            std::string t = Machine::realText(v.real, 6, separator);
            if (std::isfinite(v.real) && t.find(separator) == std::string::npos) t += std::string(1, separator) + "0";
            return t;
        }
        case Type::Sym: return v.str();
        case Type::Str: {
            if (!quoted) return v.str();
            std::string out = "\"";
            for (char c : v.str()) {
                // A quote or backslash gets a backslash before it, and newline, return and tab are
                // written as escapes.
                if (c == '"' || c == '\\') out += '\\';
                if (c == '\n') out += "\\n";
                else if (c == '\r') out += "\\r";
                else if (c == '\t') out += "\\t";
                else out += c;
            }
            return out + "\"";
        }
        case Type::Ename: {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "<Entity name: %llx>", static_cast<unsigned long long>(v.number));
            return buffer;
        }
        case Type::File: return "<File: #" + std::to_string(v.number) + ">";
        case Type::Subr: return "<Subr: " + v.function->name + ">";
        case Type::Usubr: return "<USUBR: " + v.function->name + ">";
        case Type::List: {
            // Nesting deeper than 100 lists, more than 10000 elements, or text beyond 2^20
            // characters is cut off with an ellipsis.
            if (depth > 100) return "(...)";
            std::string out = "(";
            const Value* cell = &v;
            std::size_t shown = 0;
            for (; cell->type == Type::List; cell = &cell->cons->cdr) {
                if (++shown > 10000 || out.size() > (1u << 20)) return out + " ...)";
                if (shown > 1) out += ' ';
                out += printed(cell->cons->car, quoted, separator, depth + 1);
            }
            if (!cell->nil()) out += " . " + printed(*cell, quoted, separator, depth + 1);
            return out + ")";
        }
    }
    return "";
}

std::string Machine::text(const Value& v, bool quoted) const { return printed(v, quoted, decimalSeparator); }

// A missing argument is reported as "too few arguments".
const Value& Machine::arg(Args args, std::size_t i) {
    if (i >= args.size()) throw Error("too few arguments");
    return args[i];
}

std::int64_t Machine::intArg(Args args, std::size_t i) {
    const Value& v = arg(args, i);
    // Only integers are accepted; a real such as 2.0 is refused.
    if (v.type != Type::Int) throw Error("bad argument type: fixnump: " + printed(v, true));
    return v.number;
}

double Machine::numberArg(Args args, std::size_t i) {
    const Value& v = arg(args, i);
    if (!isNumber(v)) throw Error("bad argument type: numberp: " + printed(v, true));
    // Accepts integers and reals, returning integers converted to double.
    return asReal(v);
}

const std::string& Machine::stringArg(Args args, std::size_t i) {
    const Value& v = arg(args, i);
    if (v.type != Type::Str) throw Error("bad argument type: stringp " + printed(v, true));
    return v.str();
}

void Machine::arity(Args args, std::size_t min, std::size_t max) {
    if (args.size() < min) throw Error("too few arguments");
    if (args.size() > max) throw Error("too many arguments");
}

void Machine::step() {
    // Every eval counts one step, so both atoms and lists use up the budget.
    if (++steps_ > limits_.steps) throw Error("Function cancelled: the script ran too long");
}

void Machine::startRun() {
    // Each load or call gets a fresh step budget and depth, and may run the error handler again.
    steps_ = 0;
    depth_ = 0;
    inErrorHandler_ = false;
}

void Machine::load(std::string_view text) {
    startRun();
    std::vector<Value> forms;
    try {
        // A read error is reported through fail and then rethrown as a plain Error, so nothing is
        // evaluated when any form fails to read.
        forms = read(*this, text);
    } catch (const Error& e) {
        fail(e.what());
        throw;
    }
    for (const Value& form : forms) eval(form);
}

Value Machine::call(const std::string& name) {
    startRun();
    const Value function = global(name);
    // Calls a global function by name with no arguments; an unbound name or non-function is
    // refused.
    if (function.type != Type::Subr && function.type != Type::Usubr) throw Error("no function definition: " + name);
    return apply(function, {}, name);
}

// Runs the script's *error* with the message, as the host does before it
// abandons the evaluation; the handler gets a budget of its own.
void Machine::fail(const std::string& message) {
    // inErrorHandler_ is cleared only by startRun, so the handler runs at most once per load or
    // call, and errors inside it do not start it again.
    if (inErrorHandler_) return;
    const Value handler = global("*ERROR*");
    if (handler.type != Type::Usubr && handler.type != Type::Subr) {
        if (console) console("; error: " + message + "\n");
        return;
    }
    inErrorHandler_ = true;
    // Leaves the handler kErrorHandlerSteps steps below the limit, or the whole limit when that is
    // smaller: with a limit of 5,000,000, steps_ becomes 4,000,000.
    steps_ = limits_.steps > kErrorHandlerSteps ? limits_.steps - kErrorHandlerSteps : 0;
    try {
        // The message is cut to the string length limit so making the argument does not fail on
        // length.
        const Value argument = string(message.substr(0, limits_.stringLength));
        apply(handler, std::span<const Value>(&argument, 1), "*ERROR*");
    } catch (const Error& e) {
        // A failure inside the handler only goes to the console and never propagates from fail.
        if (console) console(std::string("; error in *error*: ") + e.what() + "\n");
    }
}

Value Machine::eval(const Value& form) {
    step();
    switch (form.type) {
        // An unbound symbol evaluates to nil; strings, numbers and other atoms evaluate to
        // themselves.
        case Type::Sym: return global(form.str());
        case Type::List: {
            const int limit = limits_.depth + (inErrorHandler_ ? kErrorHandlerDepth : 0);
            if (depth_ >= limit) throw Error("stack overflow: nested too deeply");
            ++depth_;
            // Leave lowers the depth again on every exit, including a throw.
            struct Leave {
                int& depth;
                ~Leave() { --depth; }
            } leave{depth_};
            try {
                return evalForm(form);
            } catch (const Unwinding&) {
                throw;
            } catch (const Error& e) {
                fail(e.what());
                throw Unwinding(e.what());
            }
        }
        default: return form;
    }
}

Value Machine::evalForm(const Value& form) {
    const Value& head = form.cons->car;
    const Value& rest = form.cons->cdr;
    // A non-symbol head such as (lambda (x) x) is evaluated to get the function, and "lambda"
    // names it in error messages.
    std::string name = head.type == Type::Sym ? head.str() : std::string("lambda");
    Value function;
    if (head.type == Type::Sym) {
        bool handled = false;
        // Special forms are tried before the global function table, so binding a global under
        // their names does not override them.
        Value result = special(name, rest, handled);
        if (handled) return result;
        function = global(name);
    } else {
        function = eval(head);
    }
    if (function.type != Type::Subr && function.type != Type::Usubr)
        throw Error("no function definition: " + name);
    std::vector<Value> args;
    const Value* cell = &rest;
    // Arguments are evaluated left to right before the call; a dotted argument list is refused
    // only after its elements were evaluated.
    for (; cell->type == Type::List; cell = &cell->cons->cdr) args.push_back(eval(cell->cons->car));
    if (!cell->nil()) throw Error("bad argument list: dotted");
    return apply(function, args, name);
}

Value Machine::apply(const Value& function, Args args, const std::string& name) {
    if (function.type == Type::Usubr) return callUser(*function.function, args);
    try {
        // Errors from a builtin pass through; any other std::exception becomes an Error prefixed
        // with the function's name.
        return function.function->builtin(*this, args);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(name + ": " + e.what());
    }
}

Value Machine::callUser(const Function& function, Args args) {
    // User functions take exactly as many arguments as they have parameters.
    if (args.size() < function.params.size()) throw Error("too few arguments");
    if (args.size() > function.params.size()) throw Error("too many arguments");
    Binding scope{globals_, {}};
    // Parameters and then locals (as nil) are bound in the global table, so functions called from
    // here see these bindings; Binding restores them on return or throw.
    for (std::size_t i = 0; i < args.size(); ++i) scope.bind(function.params[i], args[i]);
    for (const std::string& local : function.locals) scope.bind(local, {});
    return progn(function.body);
}

Value Machine::progn(const Value& body) {
    Value result;
    // Gives the value of the last form, or nil for an empty body.
    for (const Value* cell = &body; cell->type == Type::List; cell = &cell->cons->cdr) result = eval(cell->cons->car);
    return result;
}

namespace {

// A parameter list may hold only symbols; nil gives no names.
std::vector<std::string> symbolNames(const Value& list) {
    std::vector<std::string> names;
    for (const Value& v : items(list)) {
        if (v.type != Type::Sym) throw Error("bad argument list: not a symbol");
        names.push_back(v.str());
    }
    return names;
}

}  // namespace

Value Machine::defun(const Value& rest) {
    std::vector<Value> parts = items(rest);
    const bool named = !parts.empty() && parts[0].type == Type::Sym;
    if (parts.size() < (named ? 2u : 1u)) throw Error("too few arguments");
    Function f;
    f.name = named ? parts[0].str() : "lambda";
    for (const std::string& n : symbolNames(parts[named ? 1 : 0])) {
        // "/" separates parameters from locals: once it is seen every later name goes to locals,
        // and the first entry, the "/" itself, is erased below. (a b / c d) gives parameters a, b
        // and locals c, d.
        if (n == "/") {
            f.locals.push_back("/");
            continue;
        }
        (f.locals.empty() ? f.params : f.locals).push_back(n);
    }
    if (!f.locals.empty()) f.locals.erase(f.locals.begin());
    // The body is what follows the name and the parameter list, or only the parameter list for
    // lambda.
    Value body = named ? rest.cons->cdr.cons->cdr : rest.cons->cdr;
    f.body = body;
    Value v;
    v.type = Type::Usubr;
    v.function = std::make_shared<const Function>(std::move(f));
    if (!named) return v;
    // A named definition is stored as a global and returns its name symbol; lambda returns the
    // function itself.
    if (parts[0].str() == "T") throw Error("attempt to set a constant");
    globals_[parts[0].str()] = v;
    return parts[0];
}

Value Machine::special(const std::string& name, const Value& rest, bool& handled) {
    // handled is cleared only when no special form matches, and evalForm then calls a function
    // instead.
    handled = true;
    // Only forms that use positional parts have their arguments collected as items.
    const std::vector<Value> parts = name == "QUOTE" || name == "FUNCTION" || name == "IF" || name == "SETQ" ||
                                             name == "FOREACH" || name == "REPEAT"
                                         ? items(rest)
                                         : std::vector<Value>{};
    if (name == "QUOTE" || name == "FUNCTION") {
        if (parts.size() != 1) throw Error(parts.empty() ? "too few arguments" : "too many arguments");
        return parts[0];
    }
    if (name == "SETQ") {
        // Symbol and value must come in pairs. Each pair is evaluated and assigned in turn, so a
        // later value sees earlier assignments, and the last value is returned.
        if (parts.empty() || parts.size() % 2) throw Error("too few arguments");
        Value result;
        for (std::size_t i = 0; i < parts.size(); i += 2) {
            if (parts[i].type != Type::Sym) badType("symbolp", parts[i]);
            if (parts[i].str() == "T") throw Error("attempt to set a constant");
            result = eval(parts[i + 1]);
            globals_[parts[i].str()] = result;
        }
        return result;
    }
    if (name == "IF") {
        if (parts.size() < 2) throw Error("too few arguments");
        if (parts.size() > 3) throw Error("too many arguments");
        if (!eval(parts[0]).nil()) return eval(parts[1]);
        return parts.size() == 3 ? eval(parts[2]) : Value{};
    }
    if (name == "COND") {
        for (const Value& clause : items(rest)) {
            if (clause.type != Type::List) badType("listp", clause);
            Value test = eval(clause.cons->car);
            if (test.nil()) continue;
            // A clause with only a test returns the test's value.
            return clause.cons->cdr.nil() ? test : progn(clause.cons->cdr);
        }
        return {};
    }
    if (name == "WHILE") {
        if (rest.nil()) throw Error("too few arguments");
        Value result;
        while (!eval(rest.cons->car).nil()) result = progn(rest.cons->cdr);
        return result;
    }
    if (name == "REPEAT") {
        if (parts.empty()) throw Error("too few arguments");
        const Value count = eval(parts[0]);
        if (count.type != Type::Int) badType("fixnump", count);
        Value result;
        // A count of zero or less runs the body no times and returns nil; otherwise the body is
        // evaluated anew each time.
        for (std::int64_t k = 0; k < count.number; ++k) result = progn(rest.cons->cdr);
        return result;
    }
    if (name == "FOREACH") {
        if (parts.size() < 2) throw Error("too few arguments");
        if (parts[0].type != Type::Sym) badType("symbolp", parts[0]);
        const Value list = eval(parts[1]);
        if (list.type != Type::List && !list.nil()) badType("listp", list);
        // The loop variable is bound dynamically and restored after the loop; the list is
        // evaluated once before the first pass.
        Binding scope{globals_, {}};
        scope.bind(parts[0].str(), {});
        Value result;
        for (const Value* cell = &list; cell->type == Type::List; cell = &cell->cons->cdr) {
            globals_[parts[0].str()] = cell->cons->car;
            result = progn(rest.cons->cdr.cons->cdr);
        }
        return result;
    }
    if (name == "PROGN") return progn(rest);
    // AND and OR return T or nil, not the deciding value, and stop at the first form that settles
    // the result.
    if (name == "AND") {
        for (const Value* cell = &rest; cell->type == Type::List; cell = &cell->cons->cdr)
            if (eval(cell->cons->car).nil()) return {};
        return truth();
    }
    if (name == "OR") {
        for (const Value* cell = &rest; cell->type == Type::List; cell = &cell->cons->cdr)
            if (!eval(cell->cons->car).nil()) return truth();
        return {};
    }
    if (name == "DEFUN") return defun(rest);
    if (name == "LAMBDA") return defun(rest);
    handled = false;
    return {};
}

}  // namespace velmora::sim::lisp
