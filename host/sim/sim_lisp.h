// A small interpreter of the host's LISP dialect, as the simulated host runs
// the listing script: the reader, dynamic scoping of function locals, the
// special forms, list, number and string functions, and *error* called with
// the message when an evaluation fails, as the host's console does. Host
// functions (drawing, files, system variables) are added by the owner.
//
// Untrusted scripts: every run has a budget of evaluation steps, nesting
// depth, live list cells and live string bytes; past it the run fails with
// an error like any other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::sim::lisp {

// An error of the running script: the text the host's console shows after
// "error: ".
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Limits {
    std::uint64_t steps = 200'000'000;
    int depth = 400;
    std::size_t conses = 4'000'000;
    std::size_t stringBytes = 256u << 20;
    std::size_t stringLength = 1u << 20;
};

struct Heap;
struct Cons;
struct Text;
struct Function;

enum class Type : std::uint8_t { Nil, Int, Real, Str, Sym, List, Ename, File, Subr, Usubr };

// A value: nil, a 32-bit integer, a real, a string (UTF-8), a symbol (its
// name in upper case), a list cell, an entity name or file (a number the
// owner gives meaning to), or a function.
struct Value {
    Type type = Type::Nil;
    std::int64_t number = 0;  // Int, Ename, File
    double real = 0;
    std::shared_ptr<const Text> text;  // Str, Sym
    std::shared_ptr<Cons> cons;
    std::shared_ptr<const Function> function;

    bool nil() const { return type == Type::Nil; }
    const std::string& str() const;  // Str or Sym
};

// Live cells and string bytes of one machine, against its limits.
struct Heap {
    const Limits& limits;
    std::size_t conses = 0;
    std::size_t bytes = 0;
};

struct Text {
    std::string value;
    Heap* heap = nullptr;  // null for symbol names, which are not counted
    Text(std::string v, Heap* h) : value(std::move(v)), heap(h) {
        if (heap) heap->bytes += value.size();
    }
    ~Text() {
        if (heap) heap->bytes -= value.size();
    }
};

struct Cons {
    Value car, cdr;
    Heap* heap;
    Cons(Value a, Value d, Heap* h) : car(std::move(a)), cdr(std::move(d)), heap(h) { ++heap->conses; }
    // Long or deep lists are released one cell at a time, not recursively.
    ~Cons();
};

class Machine;
using Args = std::span<const Value>;
using Builtin = std::function<Value(Machine&, Args)>;

struct Function {
    std::string name;
    Builtin builtin;                  // Subr
    std::vector<std::string> params;  // Usubr
    std::vector<std::string> locals;
    Value body;
};

class Machine {
public:
    explicit Machine(Limits limits = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Binds a host function to `name` (upper case).
    void define(const std::string& name, Builtin function);
    Value global(const std::string& name) const;
    void setGlobal(const std::string& name, Value value);

    // Evaluates every form of `text`, a budget per call. A failure calls
    // *error* when the script defined one and then throws Error.
    void load(std::string_view text);
    // Calls the function bound to `name` without arguments, as a command.
    Value call(const std::string& name);

    // What princ and friends print (the host's console).
    std::function<void(std::string_view)> console;

    // Value makers for host functions.
    Value integer(std::int64_t v) const;
    Value real(double v) const;
    Value string(std::string text);
    Value symbol(std::string_view name) const;
    Value cons(Value car, Value cdr);
    Value list(std::vector<Value> items);
    static Value truth();
    static Value special(Type type, std::int64_t number);

    // Printed forms: princ (strings without quotes) or prin1.
    std::string text(const Value& value, bool quoted) const;
    // The real's text in the host's number format (rtos mode 2).
    static std::string realText(double value, int precision, char separator);
    char decimalSeparator = '.';

    // Argument checks for builtins: the host's "bad argument type" errors.
    static const Value& arg(Args args, std::size_t i);
    static std::int64_t intArg(Args args, std::size_t i);
    static double numberArg(Args args, std::size_t i);
    static const std::string& stringArg(Args args, std::size_t i);
    static void arity(Args args, std::size_t min, std::size_t max);

    // Counts one evaluation step (host functions that loop call this too).
    void step();

private:
    struct Binding;
    Value eval(const Value& form);
    Value evalForm(const Value& form);
    Value apply(const Value& function, Args args, const std::string& name);
    Value special(const std::string& name, const Value& rest, bool& handled);
    Value progn(const Value& body);
    Value defun(const Value& rest);
    Value callUser(const Function& function, Args args);
    void fail(const std::string& message);
    void startRun();
    void addCoreFunctions();
    void addListFunctions();
    void addNumberFunctions();
    void addStringFunctions();

    Limits limits_;
    std::unique_ptr<Heap> heap_;  // before every value: outlives them
    std::unordered_map<std::string, Value> globals_;
    std::uint64_t steps_ = 0;
    int depth_ = 0;
    bool inErrorHandler_ = false;
};

// The forms of `text`; Error for text that does not read.
std::vector<Value> read(Machine& machine, std::string_view text);

// The printed form of a value: princ's (strings bare) or prin1's (quoted).
std::string printed(const Value& value, bool quoted, char separator = '.', int depth = 0);

// Items of a proper list.
std::vector<Value> items(const Value& list);

}  // namespace velmora::sim::lisp
