// What the tool expects at each function-table slot it uses, and the check
// of a host object's own type information against it. The host's proxies
// are built from the host's registered type library, not from ours, so a
// slot is trusted only after the host's type information says that slot
// holds an operation of the expected kind and types; the call then goes
// through IDispatch::Invoke with that function's member id, never through
// a slot past IDispatch's seven.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace velmora::com {

// A parameter or result as the tool passes or reads it.
enum class ValueKind { None, Text, Integer, Handle, Boolean, Real, Variant, Object };

struct SlotShape {
    int slot;
    const char* operation;
    std::vector<ValueKind> arguments;
    ValueKind result;
    bool acts = false;  // changes the drawing or runs commands: the long deadline
};

struct InterfaceShape {
    const char* name;
    std::vector<SlotShape> slots;
};

const InterfaceShape& applicationShape();
const InterfaceShape& documentShape();
const InterfaceShape& collectionShape();
const InterfaceShape& layerShape();
const InterfaceShape& blockShape();
const InterfaceShape& spaceShape();
const InterfaceShape& referenceShape();
const InterfaceShape& selectionShape();
const InterfaceShape& stateShape();

// One slot as the host's type information gives it.
struct SlotVerdict {
    const SlotShape* shape = nullptr;
    bool ok = false;
    std::string found;        // what the host has there, e.g. "propget layerName(): long"
    MEMBERID member = 0;
    WORD invokeFlags = 0;     // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
};

// An interface checked slot by slot: usable only when every slot is ok.
struct CheckedInterface {
    const InterfaceShape* shape = nullptr;
    std::string hostName;     // the interface's name in the host's type information
    GUID identifier{};        // and its identifier
    std::string problem;      // set when the type information could not be read at all
    std::vector<SlotVerdict> slots;

    bool ok() const;
    // The verdict of `slot`; throws HostError naming the interface, the slot
    // and what the host has there when the interface is not usable.
    const SlotVerdict& usable(int slot) const;
    // One line per slot: "IHostDocument slot 89 sendCommand: ok, method sendCommand(BSTR)".
    std::vector<std::string> lines() const;
};

// Reads the function-table part of `info` (a dual interface's dispatch part
// leads to it) and checks every slot of `shape`.
CheckedInterface checkInterface(ITypeInfo* info, const InterfaceShape& shape);

// The identifier that `info` names; HostError when it cannot be read.
GUID typeIdentifier(ITypeInfo* info);

// The text of a GUID in registry form.
std::string guidText(const GUID& guid);

}  // namespace velmora::com
