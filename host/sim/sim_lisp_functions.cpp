// The dialect's own functions: predicates and comparison, output, lists,
// numbers and strings. The host's functions (drawing, files, system
// variables) are added by the simulated host.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "host/sim/sim_lisp.h"

namespace velmora::sim::lisp {
namespace {

// Integers and reals both count as numbers. Comparisons and equal treat them by value, so 1 and
// 1.0 can match.
bool isNumber(const Value& v) { return v.type == Type::Int || v.type == Type::Real; }
double asReal(const Value& v) { return v.type == Type::Int ? static_cast<double>(v.number) : v.real; }

// eq identity. Symbols match by name. Strings match only when both values share the same Text
// object, so two equal strings built separately are not eq. Lists and functions also match by
// pointer. Reals and integers compare exactly, and a real never equals an integer here.
bool eqValues(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Type::Nil: return true;
        case Type::Int:
        case Type::Ename:
        case Type::File: return a.number == b.number;
        case Type::Real: return a.real == b.real;
        case Type::Sym: return a.str() == b.str();
        case Type::Str: return a.text == b.text;
        case Type::List: return a.cons == b.cons;
        case Type::Subr:
        case Type::Usubr: return a.function == b.function;
    }
    return false;
}

// Structural equality with a tolerance. Any two numbers, of either type, are equal when they
// differ by at most fuzz, so (equal 1 1.0) is true. Strings compare by contents. Lists are walked
// along the cdr chain in a loop, so a long flat list does not deepen the recursion; only nesting
// in cars adds depth. The final tail comparison catches unequal lengths and dotted tails.
bool equalValues(const Value& a, const Value& b, double fuzz, int depth = 0) {
    // Nesting beyond 1000 levels fails as a script error instead of overflowing the native stack.
    if (depth > 1000) throw Error("equal: nested too deeply");
    if (isNumber(a) && isNumber(b)) return std::fabs(asReal(a) - asReal(b)) <= fuzz;
    if (a.type != b.type) return false;
    if (a.type == Type::Str) return a.str() == b.str();
    if (a.type != Type::List) return eqValues(a, b);
    // After the loop, x and y point at the first non-cell tails, and those tails are compared as
    // values. For example, nil against a remaining cell has mismatched types and gives false.
    const Value *x = &a, *y = &b;
    for (; x->type == Type::List && y->type == Type::List; x = &x->cons->cdr, y = &y->cons->cdr)
        if (!equalValues(x->cons->car, y->cons->car, fuzz, depth + 1)) return false;
    return equalValues(*x, *y, fuzz, depth + 1);
}

// -1, 0 or 1 for two numbers or two strings; anything else is a type error.
int compare(const Value& a, const Value& b) {
    // Mixed integer and real operands are compared as doubles.
    if (isNumber(a) && isNumber(b)) return asReal(a) < asReal(b) ? -1 : asReal(a) > asReal(b) ? 1 : 0;
    // Strings order by byte values, not by code points or case.
    if (a.type == Type::Str && b.type == Type::Str) return a.str().compare(b.str()) < 0 ? -1 : a.str() == b.str() ? 0 : 1;
    // The error names the operand at fault. If a is a number or string, b is blamed; otherwise a
    // is. For example, (< 1 'x) reports X.
    throw Error("bad argument type: numberp: " + printed(isNumber(a) || a.type == Type::Str ? b : a, true));
}

// Runs the comparison builtins. Each adjacent pair must satisfy accept, so (< 1 2 3) checks 1<2
// and 2<3. The first failing pair returns nil without examining later arguments.
template <class Accept>
Value chain(Args args, Accept accept) {
    Machine::arity(args, 1, SIZE_MAX);
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (!accept(compare(args[i], args[i + 1]))) return {};
    // A single argument has no pair to compare. Comparing it with itself still raises the type
    // error, so (< 'x) fails while (< 5) gives T.
    if (args.size() == 1) compare(args[0], args[0]);
    return Machine::truth();
}

// A list argument may be nil or a cell. Anything else raises the host's listp error.
const Value& listArg(Args args, std::size_t i) {
    const Value& v = Machine::arg(args, i);
    if (v.type != Type::List && !v.nil()) throw Error("bad argument type: listp " + printed(v, true));
    return v;
}

// car and cdr of nil are nil, as in the dialect. Any other atom is a consp error.
Value car(const Value& v) {
    if (v.nil()) return {};
    if (v.type != Type::List) throw Error("bad argument type: consp " + printed(v, true));
    return v.cons->car;
}

Value cdr(const Value& v) {
    if (v.nil()) return {};
    if (v.type != Type::List) throw Error("bad argument type: consp " + printed(v, true));
    return v.cons->cdr;
}

// c[ad]+r: the letters applied from the right.
Builtin cxr(std::string path) {
    // For "AD" (CADR), the path is applied right to left: cdr, then car. So (cadr '(1 2 3)) takes
    // (2 3) and returns 2.
    return [path](Machine&, Args args) {
        Machine::arity(args, 1, 1);
        Value v = args[0];
        for (auto it = path.rbegin(); it != path.rend(); ++it) v = *it == 'A' ? car(v) : cdr(v);
        return v;
    };
}

// Counts cells up to the terminating nil. A dotted list such as (1 2 . 3) raises "bad list" rather
// than returning 2.
std::size_t properLength(const Value& list) {
    std::size_t n = 0;
    const Value* cell = &list;
    for (; cell->type == Type::List; cell = &cell->cons->cdr) ++n;
    if (!cell->nil()) throw Error("bad list: " + printed(list, true));
    return n;
}

// Folds left over the arguments. Every argument is type-checked first, so a bad argument anywhere
// fails before any result is computed. Zero arguments return `none`.
template <class IntOp, class RealOp>
Value arithmetic(Machine& m, Args args, IntOp intOp, RealOp realOp, std::int64_t none) {
    if (args.empty()) return m.integer(none);
    bool real = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        Machine::numberArg(args, i);
        // One real anywhere makes the whole fold real. For example, (+ 1 2 2.5) gives 5.5.
        real = real || args[i].type == Type::Real;
    }
    if (real) {
        double acc = asReal(args[0]);
        for (std::size_t i = 1; i < args.size(); ++i) acc = realOp(acc, asReal(args[i]));
        return m.real(acc);
    }
    std::int64_t acc = args[0].number;
    // Each integer step is narrowed to 32 bits, so results wrap like the host's integers. For
    // example, 2147483647 + 1 becomes -2147483648.
    for (std::size_t i = 1; i < args.size(); ++i) acc = static_cast<std::int32_t>(intOp(acc, args[i].number));
    return m.integer(acc);
}

// Leading blanks, a sign and the longest decimal number, as the C library reads.
double leadingReal(const std::string& text) {
    // Only spaces and tabs count as leading blanks.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool digits = false;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end, digits = true;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end, digits = true;
    }
    // With no digit before or after the point, the text is not a number and the result is 0. For
    // example, "-" or "abc" give 0.
    if (!digits) return 0;
    // An exponent is consumed only when a digit follows it. So "1e" and "2e+" keep just the
    // mantissa, giving 1 and 2.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
            while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
            end = e;
        }
    }
    std::string number = text.substr(i, end - i);
    double value = 0;
    // from_chars does not accept a leading '+', so it is skipped here; a '-' is passed through.
    // For example, "  12.5e3xyz" parses "12.5e3" to 12500.
    std::from_chars(number.data() + (number[0] == '+'), number.data() + number.size(), value);
    return value;
}

// Decodes UTF-8 into code points. The lead byte's high bits give the sequence length.
std::u32string codePointsOf(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte that is neither ASCII nor a valid lead byte, such as a stray continuation byte,
        // becomes a one-byte unit. Its code point equals the byte value.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        std::size_t k = 1;
        for (; k < n && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // A sequence cut short by the end of the text or by a non-continuation byte yields U+FFFD.
        // Only the bytes actually read are consumed, so the interrupting byte starts the next
        // character.
        out += k == n ? cp : char32_t{0xFFFD};
        i += k;
    }
    return out;
}

// Encodes code points as UTF-8. For example, U+00E9 needs two bytes: 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const int n = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        out += static_cast<char>((n == 2 ? 0xC0 : n == 3 ? 0xE0 : 0xF0) | (cp >> (6 * (n - 1))));
        for (int k = n - 2; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
    }
    return out;
}

}  // namespace

void Machine::addCoreFunctions() {
    define("TYPE", [](Machine& m, Args a) -> Value {
        arity(a, 1, 1);
        // The names are indexed by the Type enumerator's value, so their order must follow the
        // enum. Nil's empty slot is never used, because nil returns nil.
        static const char* names[] = {"", "INT", "REAL", "STR", "SYM", "LIST", "ENAME", "FILE", "SUBR", "USUBR"};
        return a[0].nil() ? Value{} : m.symbol(names[static_cast<int>(a[0].type)]);
    });
    define("EQ", [](Machine&, Args a) { arity(a, 2, 2); return eqValues(a[0], a[1]) ? truth() : Value{}; });
    define("EQUAL", [](Machine&, Args a) {
        arity(a, 2, 3);
        return equalValues(a[0], a[1], a.size() == 3 ? numberArg(a, 2) : 0.0) ? truth() : Value{};
    });
    // The comparison predicates share chain. Their lambdas differ only in which sign of compare
    // they accept.
    define("=", [](Machine&, Args a) { return chain(a, [](int c) { return c == 0; }); });
    define("<", [](Machine&, Args a) { return chain(a, [](int c) { return c < 0; }); });
    define(">", [](Machine&, Args a) { return chain(a, [](int c) { return c > 0; }); });
    define("<=", [](Machine&, Args a) { return chain(a, [](int c) { return c <= 0; }); });
    define(">=", [](Machine&, Args a) { return chain(a, [](int c) { return c >= 0; }); });
    // Only adjacent pairs are checked. So (/= 1 2 1) is T even though the first and last are
    // equal.
    define("/=", [](Machine&, Args a) {
        arity(a, 1, SIZE_MAX);
        for (std::size_t i = 0; i + 1 < a.size(); ++i)
            if (compare(a[i], a[i + 1]) == 0) return Value{};
        return truth();
    });
    define("NOT", [](Machine&, Args a) { arity(a, 1, 1); return a[0].nil() ? truth() : Value{}; });
    define("NULL", [](Machine&, Args a) { arity(a, 1, 1); return a[0].nil() ? truth() : Value{}; });
    define("ATOM", [](Machine&, Args a) { arity(a, 1, 1); return a[0].type != Type::List ? truth() : Value{}; });
    define("LISTP", [](Machine&, Args a) {
        arity(a, 1, 1);
        return a[0].type == Type::List || a[0].nil() ? truth() : Value{};
    });
    define("NUMBERP", [](Machine&, Args a) { arity(a, 1, 1); return isNumber(a[0]) ? truth() : Value{}; });
    define("BOUNDP", [](Machine& m, Args a) {
        arity(a, 1, 1);
        // Any non-symbol that is not nil counts as bound. A symbol counts as bound only when its
        // global value is not nil, so a variable set to nil reads as unbound.
        if (a[0].type != Type::Sym) return a[0].nil() ? Value{} : truth();
        return m.global(a[0].str()).nil() ? Value{} : truth();
    });
    for (const char* name : {"PRINC", "PRIN1", "PRINT"}) {
        const std::string n = name;
        define(n, [n](Machine& m, Args a) -> Value {
            arity(a, 0, 2);
            // With no arguments, the result is the symbol with the empty name, which prints as
            // nothing. The dialect's scripts end with it to exit quietly.
            if (a.empty()) return m.symbol("");
            // Writing to a file is not supported. A second argument must be nil.
            if (a.size() == 2 && !a[1].nil()) throw Error("bad argument type: file descriptor expected");
            std::string text = m.text(a[0], n != "PRINC");
            // print surrounds the prin1 form with a newline before and a space after.
            if (n == "PRINT") text = "\n" + text + " ";
            // Without a console, output is dropped, but the argument is still returned.
            if (m.console) m.console(text);
            return a[0];
        });
    }
    define("TERPRI", [](Machine& m, Args a) {
        arity(a, 0, 0);
        if (m.console) m.console("\n");
        return Value{};
    });
    define("VL-PRINC-TO-STRING", [](Machine& m, Args a) { arity(a, 1, 1); return m.string(m.text(a[0], false)); });
    define("VL-PRIN1-TO-STRING", [](Machine& m, Args a) { arity(a, 1, 1); return m.string(m.text(a[0], true)); });
    define("APPLY", [](Machine& m, Args a) {
        arity(a, 2, 2);
        std::vector<Value> args = items(listArg(a, 1));
        // A symbol is looked up among the globals. Any other value must already be a function. The
        // princ text of the argument is the name passed to apply.
        const Value& f = a[0].type == Type::Sym ? m.global(a[0].str()) : a[0];
        if (f.type != Type::Subr && f.type != Type::Usubr) throw Error("bad function: " + printed(a[0], true));
        return m.apply(f, args, printed(a[0], false));
    });
    define("MAPCAR", [](Machine& m, Args a) {
        arity(a, 2, SIZE_MAX);
        const Value& f = a[0].type == Type::Sym ? m.global(a[0].str()) : a[0];
        if (f.type != Type::Subr && f.type != Type::Usubr) throw Error("bad function: " + printed(a[0], true));
        std::vector<std::vector<Value>> lists;
        std::size_t n = SIZE_MAX;
        for (std::size_t i = 1; i < a.size(); ++i) {
            // Every list is copied into a vector up front. The shortest list bounds the calls, so
            // (mapcar '+ '(1 2 3) '(10 20)) gives (11 22).
            lists.push_back(items(listArg(a, i)));
            n = std::min(n, lists.back().size());
        }
        std::vector<Value> results;
        for (std::size_t k = 0; k < n; ++k) {
            std::vector<Value> args;
            for (const auto& list : lists) args.push_back(list[k]);
            // Each call counts a step, so mapping over a long list uses up the run's budget.
            m.step();
            results.push_back(m.apply(f, args, printed(a[0], false)));
        }
        return m.list(std::move(results));
    });
}

void Machine::addListFunctions() {
    // Defines CAR through CDDDR, every combination of up to three letters, plus CADDDR alone.
    for (const char* path : {"A", "D", "AA", "AD", "DA", "DD", "AAA", "AAD", "ADA", "ADD", "DAA", "DAD", "DDA", "DDD",
                             "ADDD"})
        define(std::string("C") + path + "R", cxr(path));
    define("CONS", [](Machine& m, Args a) { arity(a, 2, 2); return m.cons(a[0], a[1]); });
    define("LIST", [](Machine& m, Args a) { return m.list(std::vector<Value>(a.begin(), a.end())); });
    define("LENGTH", [](Machine& m, Args a) {
        arity(a, 1, 1);
        return m.integer(static_cast<std::int64_t>(properLength(listArg(a, 0))));
    });
    // A negative index or an index past the end gives nil. For example, (nth 1 '(a b c)) walks one
    // cdr and returns B.
    define("NTH", [](Machine&, Args a) {
        arity(a, 2, 2);
        std::int64_t n = intArg(a, 0);
        const Value* cell = &listArg(a, 1);
        for (; n > 0 && cell->type == Type::List; --n) cell = &cell->cons->cdr;
        return n >= 0 && cell->type == Type::List ? cell->cons->car : Value{};
    });
    define("LAST", [](Machine&, Args a) {
        arity(a, 1, 1);
        const Value* cell = &listArg(a, 0);
        if (cell->nil()) return Value{};
        while (cell->cons->cdr.type == Type::List) cell = &cell->cons->cdr;
        return cell->cons->car;
    });
    define("REVERSE", [](Machine& m, Args a) {
        arity(a, 1, 1);
        Value out;
        // Consing each item onto the front of the result reverses the order. The items are fresh
        // cells, so the argument is unchanged.
        for (const Value& v : items(listArg(a, 0))) out = m.cons(v, out);
        return out;
    });
    // Every argument, including the last, is copied into one new list. The result shares no cells
    // with its arguments.
    define("APPEND", [](Machine& m, Args a) {
        std::vector<Value> all;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::vector<Value> part = items(listArg(a, i));
            all.insert(all.end(), part.begin(), part.end());
        }
        return m.list(std::move(all));
    });
    // Returns the tail that starts at the first element equal to the item. The optional third
    // argument is the same numeric tolerance as equal's.
    define("MEMBER", [](Machine& m, Args a) {
        arity(a, 2, 3);
        const double fuzz = a.size() == 3 ? numberArg(a, 2) : 0.0;
        for (const Value* cell = &listArg(a, 1); cell->type == Type::List; cell = &cell->cons->cdr) {
            m.step();
            if (equalValues(a[0], cell->cons->car, fuzz)) return *cell;
        }
        return Value{};
    });
    define("ASSOC", [](Machine& m, Args a) {
        arity(a, 2, 2);
        for (const Value* cell = &listArg(a, 1); cell->type == Type::List; cell = &cell->cons->cdr) {
            m.step();
            const Value& item = cell->cons->car;
            // Items that are not cells are skipped. The key is compared with each pair's car using
            // equal without tolerance, and the whole pair is returned.
            if (item.type == Type::List && equalValues(a[0], item.cons->car, 0.0)) return item;
        }
        return Value{};
    });
}

void Machine::addNumberFunctions() {
    define("+", [](Machine& m, Args a) {
        return arithmetic(m, a, [](auto x, auto y) { return x + y; }, [](double x, double y) { return x + y; }, 0);
    });
    define("*", [](Machine& m, Args a) {
        return arithmetic(m, a, [](auto x, auto y) { return x * y; }, [](double x, double y) { return x * y; }, 1);
    });
    define("-", [](Machine& m, Args a) {
        // With one argument, - negates. An integer stays an integer; anything else goes through
        // numberArg, so a non-number raises a type error.
        if (a.size() == 1) return isNumber(a[0]) && a[0].type == Type::Int ? m.integer(-a[0].number) : m.real(-numberArg(a, 0));
        return arithmetic(m, a, [](auto x, auto y) { return x - y; }, [](double x, double y) { return x - y; }, 0);
    });
    define("/", [](Machine& m, Args a) {
        // Every divisor is checked before any division, including a real 0.0. The first argument
        // may be zero.
        for (std::size_t i = 1; i < a.size(); ++i)
            if (numberArg(a, i) == 0) throw Error("divide by zero");
        // Integer division truncates toward zero: (/ 7 2) is 3 and (/ -7 2) is -3. Any real
        // operand makes the whole division real.
        return arithmetic(
            m, a, [](std::int64_t x, std::int64_t y) { return x / y; }, [](double x, double y) { return x / y; }, 0);
    });
    // The real remainder from fmod takes the dividend's sign: (rem -7.5 2) is -1.5.
    define("REM", [](Machine& m, Args a) {
        arity(a, 2, SIZE_MAX);
        for (std::size_t i = 1; i < a.size(); ++i)
            if (numberArg(a, i) == 0) throw Error("divide by zero");
        return arithmetic(
            m, a, [](std::int64_t x, std::int64_t y) { return x % y; },
            [](double x, double y) { return std::fmod(x, y); }, 0);
    });
    define("1+", [](Machine& m, Args a) {
        arity(a, 1, 1);
        return a[0].type == Type::Int ? m.integer(a[0].number + 1) : m.real(numberArg(a, 0) + 1);
    });
    define("1-", [](Machine& m, Args a) {
        arity(a, 1, 1);
        return a[0].type == Type::Int ? m.integer(a[0].number - 1) : m.real(numberArg(a, 0) - 1);
    });
    define("ABS", [](Machine& m, Args a) {
        arity(a, 1, 1);
        // The integer branch keeps the type. Reals and type errors go through numberArg.
        return a[0].type == Type::Int ? m.integer(std::llabs(a[0].number)) : m.real(std::fabs(numberArg(a, 0)));
    });
    define("MIN", [](Machine& m, Args a) {
        return arithmetic(m, a, [](auto x, auto y) { return std::min(x, y); },
                          [](double x, double y) { return std::min(x, y); }, 0);
    });
    define("MAX", [](Machine& m, Args a) {
        return arithmetic(m, a, [](auto x, auto y) { return std::max(x, y); },
                          [](double x, double y) { return std::max(x, y); }, 0);
    });
    define("FIX", [](Machine& m, Args a) {
        arity(a, 1, 1);
        const double v = numberArg(a, 0);
        // Magnitudes of 2^31 or more are rejected. Values below that are truncated toward zero, so
        // 3.7 gives 3 and -3.7 gives -3.
        if (std::fabs(v) >= 2147483648.0) throw Error("bad argument value: fix overflow");
        return m.integer(static_cast<std::int64_t>(v));
    });
    define("FLOAT", [](Machine& m, Args a) { arity(a, 1, 1); return m.real(numberArg(a, 0)); });
    define("ZEROP", [](Machine&, Args a) { arity(a, 1, 1); return numberArg(a, 0) == 0 ? truth() : Value{}; });
    define("MINUSP", [](Machine&, Args a) { arity(a, 1, 1); return numberArg(a, 0) < 0 ? truth() : Value{}; });
}

void Machine::addStringFunctions() {
    define("STRCAT", [](Machine& m, Args a) {
        std::string out;
        for (std::size_t i = 0; i < a.size(); ++i) {
            out += stringArg(a, i);
            // The length is checked after each piece, so the concatenation stops as soon as it
            // passes the machine's per-string limit.
            if (out.size() > m.limits_.stringLength) throw Error("string too long");
        }
        return m.string(std::move(out));
    });
    define("STRLEN", [](Machine& m, Args a) {
        std::size_t n = 0;
        // Lengths are counted in code points, not bytes, and summed over all arguments.
        for (std::size_t i = 0; i < a.size(); ++i) n += codePointsOf(stringArg(a, i)).size();
        return m.integer(static_cast<std::int64_t>(n));
    });
    // Start and length are in code points, and start is 1-based. For example, (substr "héllo" 2 3)
    // gives "éll". A length running past the end is clamped by substr.
    define("SUBSTR", [](Machine& m, Args a) {
        arity(a, 2, 3);
        const std::u32string text = codePointsOf(stringArg(a, 0));
        const std::int64_t start = intArg(a, 1);
        if (start < 1) throw Error("bad argument value: " + printed(a[1], true));
        const std::int64_t length = a.size() == 3 ? intArg(a, 2) : INT32_MAX;
        if (length < 0) throw Error("bad argument value: " + printed(a[2], true));
        // A start beyond the last character gives an empty string instead of an error.
        if (static_cast<std::size_t>(start - 1) >= text.size()) return m.string("");
        return m.string(utf8Of(std::u32string_view(text).substr(static_cast<std::size_t>(start - 1),
                                                                static_cast<std::size_t>(length))));
    });
    define("STRCASE", [](Machine& m, Args a) {
        arity(a, 1, 2);
        std::string text = stringArg(a, 0);
        // Any non-nil second argument selects lower case.
        const bool lower = a.size() == 2 && !a[1].nil();
        // Only ASCII letters change case. Bytes of non-ASCII characters pass through as they are.
        for (char& c : text) {
            if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        }
        return m.string(std::move(text));
    });
    define("ITOA", [](Machine& m, Args a) { arity(a, 1, 1); return m.string(std::to_string(intArg(a, 0))); });
    define("ATOI", [](Machine& m, Args a) {
        arity(a, 1, 1);
        // strtoll skips leading whitespace and stops at the first non-digit, so "12abc" gives 12
        // and text without digits gives 0.
        return m.integer(static_cast<std::int64_t>(std::strtoll(stringArg(a, 0).c_str(), nullptr, 10)));
    });
    define("ATOF", [](Machine& m, Args a) { arity(a, 1, 1); return m.real(leadingReal(stringArg(a, 0))); });
    define("RTOS", [](Machine& m, Args a) {
        arity(a, 1, 3);
        const double value = numberArg(a, 0);
        // Only decimal mode 2 is supported, and any other mode is an error. Without a mode, mode 2
        // is assumed, with a default precision of 4 places.
        if (a.size() >= 2 && intArg(a, 1) != 2) throw Error("bad argument value: only decimal units (mode 2)");
        const std::int64_t precision = a.size() == 3 ? intArg(a, 2) : 4;
        if (precision < 0 || precision > 16) throw Error("bad argument value: precision " + printed(a[2], true));
        // The machine's decimalSeparator decides the separator character, so the output matches
        // what realText produces for printing.
        return m.string(realText(value, static_cast<int>(precision), m.decimalSeparator));
    });
    define("CHR", [](Machine& m, Args a) {
        arity(a, 1, 1);
        const std::int64_t code = intArg(a, 0);
        // Codes outside 1 through 0x10FFFF give an empty string. Valid codes are encoded as UTF-8.
        if (code <= 0 || code > 0x10FFFF) return m.string("");
        return m.string(utf8Of(std::u32string(1, static_cast<char32_t>(code))));
    });
    define("ASCII", [](Machine& m, Args a) {
        arity(a, 1, 1);
        const std::u32string text = codePointsOf(stringArg(a, 0));
        // Returns the first code point, not the first byte. An empty string gives 0.
        return m.integer(text.empty() ? 0 : static_cast<std::int64_t>(text[0]));
    });
}

}  // namespace velmora::sim::lisp
