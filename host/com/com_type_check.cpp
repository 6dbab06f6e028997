/*
 * Checks a host COM interface's own type information against the slot shapes the tool expects.
 * checkInterface finds the function-table part of the type information, either directly or through
 * a dual interface's dispatch part, and reads every function's byte offset in the table. From the
 * smallest offset it derives the pointer size. For each expected slot it then finds the function
 * at slot times that size and judges its invoke kind, parameter count and parameter types through
 * describe and matches. The verdicts gather in a CheckedInterface, whose usable() refuses every
 * slot while any verdict failed or a problem was recorded.
 */
#include "host/com/com_type_check.h"

#include <wrl/client.h>

#include <cstdio>
#include <limits>
#include <map>

#include "host/host_api.h"
#include "platform/utf.h"

namespace velmora::com {
namespace {

using Microsoft::WRL::ComPtr;
using K = ValueKind;

// So with 8-byte table entries the first function of the interface itself sits at byte 56, and
// with 4-byte entries at byte 28.
constexpr int kFirstOwnSlot = 7;  // after IUnknown's three and IDispatch's four

// Holds a TYPEATTR and releases it on destruction; the constructor throws instead of leaving a
// null pointer, so every live object has something to release. Copying is deleted so the release
// happens once.
class TypeAttr {
public:
    explicit TypeAttr(ITypeInfo* info) : info_(info) {
        if (FAILED(info->GetTypeAttr(&attr_)) || !attr_) throw HostError("its type attributes cannot be read");
    }
    ~TypeAttr() { info_->ReleaseTypeAttr(attr_); }
    TypeAttr(const TypeAttr&) = delete;
    TypeAttr& operator=(const TypeAttr&) = delete;
    const TYPEATTR* operator->() const { return attr_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attr_ = nullptr;
};

// Same ownership rule as TypeAttr, for one FUNCDESC read by function index.
class FuncDesc {
public:
    FuncDesc(ITypeInfo* info, UINT index) : info_(info) {
        if (FAILED(info->GetFuncDesc(index, &desc_)) || !desc_) throw HostError("a function of it cannot be read");
    }
    ~FuncDesc() { info_->ReleaseFuncDesc(desc_); }
    FuncDesc(const FuncDesc&) = delete;
    FuncDesc& operator=(const FuncDesc&) = delete;
    const FUNCDESC* operator->() const { return desc_; }
    const FUNCDESC& operator*() const { return *desc_; }

private:
    ITypeInfo* info_;
    FUNCDESC* desc_ = nullptr;
};

// MEMBERID_NIL yields the type's own name; "?" stands in when nothing can be read. The BSTR's
// stored length is used rather than a terminator, and the string is freed after conversion.
std::string nameOf(ITypeInfo* info, MEMBERID member) {
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(member, &name, nullptr, nullptr, nullptr)) || !name) return "?";
    std::string text = utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name), ::SysStringLen(name)));
    ::SysFreeString(name);
    return text;
}

// pointers counts the VT_PTR levels wrapped around the kind; text is only for messages.
struct Described {
    ValueKind kind = K::None;
    int pointers = 0;
    std::string text;
};

// A type as the tool's kinds: an interface is an object body (its pointer
// makes the object), IDispatch and IUnknown are already pointers; integers
// other than the signed 32-bit one count as handles.
Described describe(ITypeInfo* owner, const TYPEDESC& type, int depth = 0) {
    // Bounds recursion through pointer and alias chains; the result carries kind None and is
    // reported, not followed.
    if (depth > 8) return {K::None, 0, "a type nested too deeply"};
    switch (type.vt) {
        // Each pointer level adds one to the count: a pointer to a pointer to interface IFoo
        // yields Object, pointers 2, text "IFoo**".
        case VT_PTR: {
            Described inner = describe(owner, *type.lptdesc, depth + 1);
            ++inner.pointers;
            inner.text += "*";
            return inner;
        }
        // An alias takes the kind of the type it names but keeps its own name; enums count as
        // Integer. Interfaces and coclasses get zero pointers because the surrounding VT_PTR
        // supplies the level.
        case VT_USERDEFINED: {
            ComPtr<ITypeInfo> referenced;
            if (FAILED(owner->GetRefTypeInfo(type.hreftype, referenced.GetAddressOf())) || !referenced)
                return {K::None, 0, "an unreadable type"};
            const std::string name = nameOf(referenced.Get(), MEMBERID_NIL);
            const TypeAttr attr(referenced.Get());
            switch (attr->typekind) {
                case TKIND_ALIAS: {
                    Described aliased = describe(referenced.Get(), attr->tdescAlias, depth + 1);
                    aliased.text = name;
                    return aliased;
                }
                case TKIND_ENUM: return {K::Integer, 0, name};
                case TKIND_INTERFACE:
                case TKIND_DISPATCH:
                case TKIND_COCLASS: return {K::Object, 0, name};
                default: return {K::None, 0, name};
            }
        }
        // These two already are pointers, so they start at one level.
        case VT_DISPATCH: return {K::Object, 1, "IDispatch*"};
        case VT_UNKNOWN: return {K::Object, 1, "IUnknown*"};
        case VT_BSTR: return {K::Text, 0, "BSTR"};
        case VT_I4: return {K::Integer, 0, "long"};
        case VT_INT: return {K::Integer, 0, "int"};
        // Unsigned and 64-bit integers become Handle, which only a Handle expectation accepts.
        case VT_UI4: return {K::Handle, 0, "unsigned long"};
        case VT_UINT: return {K::Handle, 0, "unsigned int"};
        case VT_I8: return {K::Handle, 0, "__int64"};
        case VT_UI8: return {K::Handle, 0, "unsigned __int64"};
        case VT_BOOL: return {K::Boolean, 0, "VARIANT_BOOL"};
        case VT_R8: return {K::Real, 0, "double"};
        case VT_VARIANT: return {K::Variant, 0, "VARIANT"};
        case VT_HRESULT: return {K::None, 0, "HRESULT"};
        case VT_VOID: return {K::None, 0, "void"};
        default: return {K::None, 0, "type " + std::to_string(type.vt)};
    }
}

// The expected pointer count is one for an object plus one for an out result. An Object result
// must be found as interface** (2 levels); a Text result as BSTR* (1 level). A Handle expectation
// also accepts a signed Integer.
bool matches(ValueKind expected, const Described& found, int outPointers) {
    if (found.pointers != (expected == K::Object ? 1 : 0) + outPointers) return false;
    if (expected == K::Handle) return found.kind == K::Integer || found.kind == K::Handle;
    return found.kind == expected;
}

const char* kindName(INVOKEKIND kind) {
    switch (kind) {
        case INVOKE_FUNC: return "method";
        case INVOKE_PROPERTYGET: return "propget";
        case INVOKE_PROPERTYPUT: return "propput";
        case INVOKE_PROPERTYPUTREF: return "propputref";
    }
    return "member";
}

// The flag Invoke later receives; any kind other than the three properties is called as a method.
WORD invokeFlagsOf(INVOKEKIND kind) {
    switch (kind) {
        case INVOKE_PROPERTYGET: return DISPATCH_PROPERTYGET;
        case INVOKE_PROPERTYPUT: return DISPATCH_PROPERTYPUT;
        case INVOKE_PROPERTYPUTREF: return DISPATCH_PROPERTYPUTREF;
        default: return DISPATCH_METHOD;
    }
}

// A reader may be a property get, a one-argument setter a property put.
bool kindAllowed(const SlotShape& shape, INVOKEKIND kind) {
    if (kind == INVOKE_FUNC) return true;
    // A shape with a result may only be a method or propget. One without a result may be a put
    // only with exactly one argument, e.g. setWindowState(Integer).
    if (shape.result != K::None) return kind == INVOKE_PROPERTYGET;
    return shape.arguments.size() == 1 && (kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF);
}

// Passing needs a virtual function returning HRESULT, parameters equal to the arguments plus one
// for a result, and an allowed invoke kind. Then leading parameters must be plain inputs and the
// last an out or retval parameter. Example: getSystemVariable needs two, BSTR in and VARIANT* out.
SlotVerdict judge(ITypeInfo* table, const FUNCDESC& function, const SlotShape& shape) {
    SlotVerdict verdict;
    verdict.shape = &shape;
    verdict.member = function.memid;
    verdict.invokeFlags = invokeFlagsOf(function.invkind);
    const auto given = static_cast<std::size_t>(function.cParams);
    const std::size_t wanted = shape.arguments.size() + (shape.result != K::None ? 1 : 0);
    bool ok = (function.funckind == FUNC_PUREVIRTUAL || function.funckind == FUNC_VIRTUAL) &&
              function.elemdescFunc.tdesc.vt == VT_HRESULT && given == wanted && kindAllowed(shape, function.invkind);
    std::string parameters;
    for (std::size_t i = 0; i < given; ++i) {
        const ELEMDESC& element = function.lprgelemdescParam[i];
        const Described type = describe(table, element.tdesc);
        const USHORT flags = element.paramdesc.wParamFlags;
        const bool out = flags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
        parameters += (i ? ", " : "") + std::string(out ? "out " : "") + type.text;
        // After a failure the loop still runs, so the text names the whole signature.
        if (!ok) continue;
        if (i < shape.arguments.size())
            ok = !out && matches(shape.arguments[i], type, 0);
        else
            ok = out && matches(shape.result, type, 1);
    }
    verdict.ok = ok;
    // e.g. "propget layerName(out BSTR*)"; a function not returning HRESULT gets the suffix.
    verdict.found = std::string(kindName(function.invkind)) + " " + nameOf(table, function.memid) + "(" + parameters +
                    ")" + (function.elemdescFunc.tdesc.vt == VT_HRESULT ? "" : " without a result code");
    return verdict;
}

// The function-table part of a host's type information.
ComPtr<ITypeInfo> functionTable(ITypeInfo* info) {
    const TypeAttr attr(info);
    // Building a ComPtr from the raw pointer adds its own reference, leaving the caller's
    // untouched.
    if (attr->typekind == TKIND_INTERFACE) return ComPtr<ITypeInfo>(info);
    // A dispatch-only interface has no table slots past IDispatch's, so it cannot be checked; a
    // dual one hands over its table part through implemented type index -1.
    if (attr->typekind != TKIND_DISPATCH || !(attr->wTypeFlags & TYPEFLAG_FDUAL))
        throw HostError("its type information describes no function table (a dispatch-only interface)");
    HREFTYPE table = 0;
    ComPtr<ITypeInfo> part;
    if (FAILED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &table)) ||
        FAILED(info->GetRefTypeInfo(table, part.GetAddressOf())) || !part)
        throw HostError("the function-table part of its type information cannot be read");
    return part;
}

// Every function's table position in bytes, by function index.
std::vector<long> tableOffsets(ITypeInfo* table, UINT functions) {
    std::vector<long> offsets;
    // oVft is the function's byte position in the table, kept by function index so judge can
    // reread that function.
    for (UINT i = 0; i < functions; ++i) offsets.push_back(FuncDesc(table, i)->oVft);
    return offsets;
}

void checkSlots(ITypeInfo* table, CheckedInterface& checked) {
    const TypeAttr attr(table);
    checked.identifier = attr->guid;
    checked.hostName = nameOf(table, MEMBERID_NIL);
    const std::vector<long> offsets = tableOffsets(table, attr->cFuncs);
    long first = std::numeric_limits<long>::max();
    for (long offset : offsets) first = std::min(first, offset);
    // The pointer size of the library, from where the first own entry sits.
    const long unit = first / kFirstOwnSlot;
    // E.g. smallest offset 56 gives unit 8 and 28 gives unit 4; 60 fails the remainder test. No
    // functions leaves first at the long maximum and is refused here.
    if (offsets.empty() || first % kFirstOwnSlot != 0 || (unit != 4 && unit != 8))
        throw HostError("its function table does not begin after IDispatch's entries");
    for (const SlotShape& shape : checked.shape->slots) {
        // Stays "nothing" and not ok when no function sits at the expected offset.
        SlotVerdict verdict{&shape, false, "nothing"};
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (offsets[i] == shape.slot * unit) verdict = judge(table, *FuncDesc(table, static_cast<UINT>(i)), shape);
        checked.slots.push_back(verdict);
    }
}

}  // namespace

// Each shape is a function-local static built on first call, so SlotVerdict::shape pointers into
// it stay valid for the program's life.
#define SHAPE(name, ...)                                                  \
    const InterfaceShape& name() {                                        \
        static const InterfaceShape shape{__VA_ARGS__};                   \
        return shape;                                                     \
    }

// Each entry gives slot, operation, argument kinds, result kind and, when true, acts; slots count
// from the table start, so 7 is the interface's first own entry.
SHAPE(applicationShape, "InanoCADApplication",
      {{13, "currentDocument", {}, K::Object},
       {31, "getWindowState", {}, K::Integer},
       {32, "setWindowState", {K::Integer}, K::None},
       {39, "getHostState", {}, K::Object},
       {41, "getMainWindowHandle", {}, K::Handle}})
SHAPE(documentShape, "HostDocument",
      {{7, "insertionSpace", {}, K::Object},
       {9, "blockCollection", {}, K::Object},
       {13, "layerCollection", {}, K::Object},
       {54, "selectionObject", {}, K::Object},
       {55, "documentFullName", {}, K::Text},
       {72, "writeBlock", {K::Text, K::Object}, K::None, true},
       {74, "getSystemVariable", {K::Text}, K::Variant},
       {75, "setSystemVariable", {K::Text, K::Variant}, K::None},
       {89, "sendCommand", {K::Text}, K::None, true}})
SHAPE(collectionShape, "HostCollection", {{20, "item", {K::Variant}, K::Object}, {21, "itemCount", {}, K::Integer}})
SHAPE(layerShape, "HostLayer",
      {{20, "colorIndex", {}, K::Integer},
       {24, "hiddenStateA", {}, K::Boolean},
       {28, "linetypeName", {}, K::Text},
       {30, "hiddenStateB", {}, K::Boolean},
       {32, "layerName", {}, K::Text}})
SHAPE(blockShape, "HostBlock", {{23, "blockName", {}, K::Text}})
SHAPE(spaceShape, "HostSpace",
      {{66, "insertReference", {K::Variant, K::Text, K::Real, K::Real, K::Real, K::Real, K::Variant}, K::Object, true}})
SHAPE(referenceShape, "HostReference",
      {{11, "discardCopiedReference", {}, K::None},
       {19, "deleteReference", {}, K::None},
       {69, "explodeReference", {}, K::Variant, true}})
SHAPE(selectionShape, "HostSelection",
      {{12, "eraseSelected", {}, K::None}, {15, "addToSelection", {K::Variant}, K::None}, {17, "clearSelection", {}, K::None}})
SHAPE(stateShape, "HostState", {{7, "isHostReady", {}, K::Boolean}})

#undef SHAPE

bool CheckedInterface::ok() const {
    // An unreadable interface or one with no verdicts is never ok.
    if (!problem.empty() || slots.empty()) return false;
    for (const SlotVerdict& slot : slots)
        if (!slot.ok) return false;
    return true;
}

// One failed slot makes every slot of the interface refused, not only that one. The host's name is
// added in parentheses only when it differs from the expected one.
const SlotVerdict& CheckedInterface::usable(int slot) const {
    const std::string name = shape->name + (hostName.empty() || hostName == shape->name ? "" : " (" + hostName + ")");
    if (!problem.empty()) throw HostError("the host's " + name + " cannot be checked: " + problem);
    for (const SlotVerdict& verdict : slots)
        if (!verdict.ok)
            throw HostError("the host's " + name + " has " + verdict.found + " at slot " +
                            std::to_string(verdict.shape->slot) + ", where " + verdict.shape->operation +
                            " is expected; nothing is called through it");
    for (const SlotVerdict& verdict : slots)
        if (verdict.shape->slot == slot) return verdict;
    throw HostError("slot " + std::to_string(slot) + " of " + name + " is not checked");
}

std::vector<std::string> CheckedInterface::lines() const {
    std::vector<std::string> lines;
    // The host's name and GUID are shown whenever the host's name was read.
    const std::string name = shape->name + (hostName.empty() ? "" : " (" + hostName + " " + guidText(identifier) + ")");
    if (!problem.empty()) lines.push_back(name + ": cannot be checked: " + problem);
    for (const SlotVerdict& verdict : slots)
        lines.push_back(name + " slot " + std::to_string(verdict.shape->slot) + " " + verdict.shape->operation + ": " +
                        (verdict.ok ? "ok, " : "MISMATCH, the host has ") + verdict.found);
    return lines;
}

// Any HostError while reading becomes problem and the verdicts are cleared, so a half-checked
// interface never keeps partial results; other exceptions propagate.
CheckedInterface checkInterface(ITypeInfo* info, const InterfaceShape& shape) {
    CheckedInterface checked;
    checked.shape = &shape;
    try {
        if (!info) throw HostError("it gives no type information");
        const ComPtr<ITypeInfo> table = functionTable(info);
        checkSlots(table.Get(), checked);
    } catch (const HostError& e) {
        checked.problem = e.what();
        checked.slots.clear();
    }
    return checked;
}

// The temporary TypeAttr releases its attributes only after the GUID has been copied out.
GUID typeIdentifier(ITypeInfo* info) { return TypeAttr(info)->guid; }

std::string guidText(const GUID& guid) {
    // Registry form is 38 characters plus the terminator, which fits in 40; Data1 is cast to match
    // %lX.
    char text[40];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

}  // namespace velmora::com
